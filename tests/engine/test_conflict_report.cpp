// The report of which active mod overrides which, file by file, that the command line's
// "conflicts" and the window's conflict view show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conflict_report.h"
#include "mod_fixture.h"

namespace {

using ConflictReport = ModFixture;
using Strings = std::vector<std::string>;

// "upper>lower: files | removed" for each pair, in the report's order.
Strings Lines(const std::vector<ModOverride>& pairs) {
  Strings lines;
  for (const ModOverride& pair : pairs) {
    std::string line = pair.upper + (pair.upperActive ? ">" : "?>") + pair.lower + ":";
    for (const std::string& file : pair.files) line += " " + file;
    if (!pair.removed.empty()) line += " |";
    for (const std::string& file : pair.removed) line += " " + file;
    lines.push_back(line);
  }
  return lines;
}

// Three mods activated in name order, each over the one before; "Later" is not active.
class StackedMods : public ConflictReport {
 protected:
  void SetUp() override {
    AddGameFile("data/game.txt", "game");
    AddModFile("A Base", "data/x.txt", "a");
    AddModFile("A Base", "data/y.txt", "a");
    AddModFile("A Base", "data/only-a.txt", "a");
    AddModFile("B Middle", "Data/X.txt", "b");  // another spelling of the same file
    AddModFile("B Middle", "data/z.txt", "b");
    AddModFile("C Top", "data/x.txt", "c");
    AddModFile("C Top", "data/z.txt", "c");
    AddModFile("Later", "data/y.txt", "l");
    AddModFile("Later", "data/new.txt", "l");
    ASSERT_GE(InitHandler(), 0);
    for (const char* mod : {"A Base", "B Middle", "C Top"}) {
      prompts.confirms.push_back(true);  // the conflict question
      ASSERT_EQ(handler.ModInstall(mod), 0) << mod;
    }
  }
};

TEST_F(StackedMods, ActiveOverridesFollowTheActivationOrder) {
  EXPECT_EQ(Lines(ActiveOverrides(handler)), (Strings{
                                                  "B Middle>A Base: Data\\X.txt",
                                                  "C Top>A Base: data\\x.txt",
                                                  "C Top>B Middle: data\\x.txt data\\z.txt",
                                              }));
}

TEST_F(StackedMods, ConflictsOfOneModShowBothSides) {
  struct Case {
    const char* mod;
    Strings lines;
  } cases[] = {
      {"A Base", {"B Middle>A Base: Data\\X.txt", "C Top>A Base: data\\x.txt"}},
      {"B Middle", {"B Middle>A Base: Data\\X.txt", "C Top>B Middle: data\\x.txt data\\z.txt"}},
      {"C Top", {"C Top>A Base: data\\x.txt", "C Top>B Middle: data\\x.txt data\\z.txt"}},
      // Not active: what it would override, and nothing of what it alone brings.
      {"Later", {"Later?>A Base: data\\y.txt"}},
      {"No Such Mod", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(ConflictsOf(handler, c.mod)), c.lines) << c.mod;
}

TEST_F(ConflictReport, ModsWithoutCommonFilesHaveNoConflicts) {
  AddModFile("One", "data/one.txt", "1");
  AddModFile("Two", "data/two.txt", "2");
  ASSERT_GE(InitHandler(), 0);
  ASSERT_EQ(handler.ModInstall("One"), 0);
  ASSERT_EQ(handler.ModInstall("Two"), 0);
  EXPECT_TRUE(ActiveOverrides(handler).empty());
  EXPECT_TRUE(ConflictsOf(handler, "One").empty());
}

}  // namespace
