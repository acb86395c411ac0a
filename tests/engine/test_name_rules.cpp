// The one rule for names a user gives, and that every way of typing one answers alike.
#include <gtest/gtest.h>

#include <string>

#include "engine/log_ops.h"
#include "engine/name_rules.h"
#include "fixtures/scripted_prompts.h"
#include "support/prompts.h"

namespace {

TEST(NameRules, RefusedNamesSayWhy) {
  struct Case {
    std::string name;
    std::string why;  // part of the reason; empty: accepted
  };
  const Case cases[] = {
      {"Sky Pack", ""},
      {"Caf\xC3\xA9 v1.2", ""},
      {"", "empty"},
      {"a:b", "Non valid characters"},
      {"...", "cannot be a folder name"},
      {"Dot.", "end with a dot"},
      {" Lead", "begin or end with a blank"},
      {".hidden", "begin with a dot"},
      {";comment", "begin with a semicolon"},
      {"CON", "device name"},
      {"lpt1.txt", "device name"},
      {"Tab\there", "control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = FolderNameProblem(c.name);
    EXPECT_EQ(why.empty(), c.why.empty()) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// The name prompt of the window and the command line's argument check give one answer.
TEST(NameRules, ThePromptRefusesWithTheSameReason) {
  for (const std::string typed : {"a<b", "..", " Dot. ", ".hidden", "nul", "x\x01y"}) {
    SCOPED_TRACE(typed);
    std::string why;
    EXPECT_EQ(CheckFolderName(typed, why), "");
    ASSERT_FALSE(why.empty());
    ScriptedPrompts prompts;
    prompts.inputs = {typed};
    std::string name = "stale";
    GetValidName("Cap", "Prompt", "", name);
    EXPECT_EQ(name, "");
    ASSERT_GE(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1], "error: " + why);
  }
}

}  // namespace
