/*
 * Drives the prompt functions with and without a registered handler. With none, each confirm and
 * InputBox answers false, the offered value is kept, and ErrorBox is dropped. A ScriptedPrompts
 * object registers itself for its lifetime and answers from its queues in order. It records each
 * call as a line of text and cancels once a queue is empty. When it goes out of scope,
 * CurrentPrompts is null again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/scripted_prompts.h"
#include "support/prompts.h"

namespace {

TEST(Prompts, WithoutAHandlerNothingIsAgreedTo) {
  ASSERT_EQ(CurrentPrompts(), nullptr);
  EXPECT_FALSE(ConfirmStop("Delete?", "Delete Mod"));
  EXPECT_FALSE(ConfirmWarning("Go on?", "Conflict"));
  std::string value = "offered";
  EXPECT_FALSE(InputBox("New Mod", "Name:", value));
  EXPECT_EQ(value, "offered");
  // The same value, 2, comes back here and from the scripted handler once its option queue is
  // empty.
  EXPECT_EQ(UpdateOptionsDialog(0x05, true, 10, 20), 2u);
  ErrorBox("dropped");
}

TEST(Prompts, ScriptedAnswersInOrderThenCancelAndTheHandlerIsRestored) {
  {
    ScriptedPrompts prompts;
    EXPECT_EQ(CurrentPrompts(), &prompts);
    prompts.confirms = {true, false};
    prompts.inputs = {"My Mod"};
    prompts.optionResults = {0x1000005};
    EXPECT_TRUE(ConfirmWarning("Go on?", "Conflict"));
    EXPECT_FALSE(ConfirmStop("Delete?", "Delete Mod"));
    // An empty queue gives false; a cancelled InputBox leaves the value unchanged.
    EXPECT_FALSE(ConfirmStop("Again?", "Delete Mod"));  // queue empty: Cancel
    std::string value = "old";
    EXPECT_TRUE(InputBox("Rename", "Name:", value));
    EXPECT_EQ(value, "My Mod");
    EXPECT_FALSE(InputBox("Rename", "Name:", value));
    EXPECT_EQ(value, "My Mod");
    EXPECT_EQ(UpdateOptionsDialog(5, false, 3, 4), 0x1000005u);
    EXPECT_EQ(UpdateOptionsDialog(5, true, 3, 4), 2u);
    ErrorBox("Invalid name");
    EXPECT_EQ(prompts.asked,
              (std::vector<std::string>{"warning: Conflict: Go on?", "stop: Delete Mod: Delete?",
                                        "stop: Delete Mod: Again?", "input: Rename: Name:: old",
                                        "input: Rename: Name:: My Mod", "options: 5 0 3 4",
                                        "options: 5 1 3 4", "error: Invalid name"}));
  }
  EXPECT_EQ(CurrentPrompts(), nullptr);
}

}  // namespace
