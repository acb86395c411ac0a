// What korvane-cli says: a line for every command that had nothing to do, a summary when
// some of several mods were refused, the conflict question in the terminal's words, the
// program's name on every message, and exit codes that agree with all of it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cli/terminal_prompts.h"
#include "cli_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Fixture whose Activate helper puts mods in place before the command under test runs.
class CliMessagesTest : public CliFixture {
 protected:
  // Runs with --yes so a conflict question is answered yes, and -q so no log line is printed. An
  // ASSERT failure here returns only from this helper, and the calling test goes on.
  void Activate(const Names& mods) {
    Names args = {"--yes", "-q", "activate"};
    args.insert(args.end(), mods.begin(), mods.end());
    ASSERT_EQ(Run(args).code, 0);
  }
};

// Each case is a command with nothing to do. It must exit 0, print exactly its one error-stream
// line, print nothing on the output stream, and leave the game files and the active list as they
// were.
TEST_F(CliMessagesTest, NothingToDoIsSaidAndExits0) {
  struct Case {
    Names active;  // before the command
    Names args;
    // The whole expected error stream, not just a part of it.
    std::string err;
  };
  // The group cases rely on group "G" being saved below while only "No Intro" is active. That is
  // why "group add G" has nothing to do when "No Intro" is active.
  const Case cases[] = {
      {{"HD Textures"},
       {"activate", "HD Textures"},
       "korvane-cli: \"HD Textures\" is active already\n"},
      {{}, {"deactivate", "No Intro"}, "korvane-cli: \"No Intro\" is not active\n"},
      {{}, {"update", "No Intro"}, "korvane-cli: \"No Intro\" is not active: nothing to update\n"},
      {{}, {"deactivate-all"}, "korvane-cli: no mod is active: nothing to deactivate\n"},
      {{}, {"update-all"}, "korvane-cli: no mod is active: nothing to update\n"},
      {{"No Intro"},
       {"group", "add", "G"},
       "korvane-cli: every mod of group \"G\" is active already\n"},
      {{},
       {"group", "unload", "G"},
       "korvane-cli: no mod of group \"G\" is active: nothing to deactivate\n"},
      {{},
       {"group", "update", "G"},
       "korvane-cli: no mod of group \"G\" is active: nothing to update\n"},
  };
  // Activate with no mods would run a bare "activate", which is a usage error (exit 2). The group
  // is therefore set up once, before the loop.
  Activate({"No Intro"});
  ASSERT_EQ(Run({"group", "save", "G"}).code, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Every case starts from no active mod. --yes answers the question that deactivate-all asks.
    ASSERT_EQ(Run({"--yes", "-q", "deactivate-all"}).code, 0);
    // The guard keeps an empty list from reaching Activate, which would fail as a bare "activate".
    if (!c.active.empty()) Activate(c.active);
    // The snapshots are taken after the setup, so the comparisons cover only the command under
    // test.
    const Names activeBefore = ActiveMods();
    const std::vector<std::string> before = GameState();
    // Runs without --yes or -q. The exact error-stream check then proves that no question and no
    // log line was printed.
    CliResult result = Run(c.args);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(GameState(), before);
    EXPECT_EQ(ActiveMods(), activeBefore);
  }
}

// Several mods with some refused must exit 1 and still apply the rest. In case one, "Sky Overhaul"
// conflicts with the active "HD Textures" and is refused with no terminal and no --yes, so 2 of 3
// are activated. In case two, "HD Textures" lies under "Sky Overhaul", so only "No Intro" goes: 1
// of 2.
TEST_F(CliMessagesTest, SomeOfSeveralRefusedEndsWithASummaryAndExit1) {
  struct Case {
    Names active;
    Names args;
    std::string last;  // the last line on the error stream
    // Expected active mods afterwards, in activation order.
    Names activeAfter;
  };
  const Case cases[] = {
      {{"HD Textures"},
       {"activate", "No Intro", "Sky Overhaul", "Balance Tweaks"},
       "korvane-cli: 2 of 3 mods activated; refused: \"Sky Overhaul\"",
       {"HD Textures", "No Intro", "Balance Tweaks"}},
      {{"HD Textures", "Sky Overhaul", "No Intro"},
       {"deactivate", "No Intro", "HD Textures"},
       "korvane-cli: 1 of 2 mods deactivated; refused: \"HD Textures\"",
       {"HD Textures", "Sky Overhaul"}},
      // One mod alone: its own message says it all.
      {{"HD Textures"},
       {"activate", "Sky Overhaul"},
       "korvane-cli: \"Sky Overhaul\" was not activated",
       {"HD Textures"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(Run({"--yes", "-q", "deactivate-all"}).code, 0);
    // Activate answers yes, so case two really stacks "Sky Overhaul" over "HD Textures".
    Activate(c.active);
    CliResult result = Run(c.args);
    EXPECT_EQ(result.code, 1);
    // Asserted first because back() on an empty vector is undefined.
    ASSERT_FALSE(Lines(result.err).empty());
    // The summary is compared without a line end, since Lines returns the lines split apart.
    EXPECT_EQ(Lines(result.err).back(), c.last) << result.err;
    EXPECT_EQ(ActiveMods(), c.activeAfter);
  }
}

// The conflict lines and the question go to the error stream once. An empty answer counts as no,
// like "n", because the default is N.
TEST_F(CliMessagesTest, TheConflictQuestionListsTheFilesOnceAndSaysTheOutcome) {
  Activate({"HD Textures"});
  struct Case {
    std::string input;
    bool activated;
  };
  const Case cases[] = {{"n\n", false}, {"\n", false}, {"y\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The input is read as a terminal's answer.
    CliResult result = Run({"activate", "Sky Overhaul"}, c.input, /*terminal=*/true);
    // With a terminal the answer is typed by the user and not echoed, so the prompt ends at "
    // [y/N] ". Compare the "n\n" echoed under --no in the mods tests.
    const std::string asked =
        "Conflict: HD Textures\\data\\textures\\sky.dds\n"
        "Activate \"Sky Overhaul\" anyway? It overrides 1 file of active mods. [y/N] ";
    // On yes nothing follows the prompt. On no, the outcome line follows it.
    EXPECT_EQ(result.err,
              c.activated ? asked : asked + "korvane-cli: \"Sky Overhaul\" was not activated\n");
    EXPECT_EQ(result.code, c.activated ? 0 : 1);
    // The conflicts must not also be printed on the output stream.
    EXPECT_FALSE(Contains(result.out, "Conflict")) << result.out;
    EXPECT_EQ(ActiveMods(),
              c.activated ? (Names{"HD Textures", "Sky Overhaul"}) : Names{"HD Textures"});
  }
}

// Only an implied no, with no terminal and neither --yes nor --no, earns the hint. A no asked for
// with --no, or given by a terminal at end of input, does not.
TEST_F(CliMessagesTest, ANoForWantOfATerminalSaysHowToAnswerYes) {
  Activate({"HD Textures"});
  const std::string hint =
      "korvane-cli: standard input is not a terminal, so the answer was no; --yes answers yes\n";
  struct Case {
    Names options;
    bool terminal;
    bool hinted;
  };
  const Case cases[] = {
      {{}, false, true},         // not a terminal, nothing said: the hint
      {{"--no"}, false, false},  // asked for no
      {{}, true, false},         // a terminal answered (end of input) no
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options) + (c.terminal ? " terminal" : ""));
    // The same conflicting mod is named twice, so two questions are asked, but the hint must
    // appear once.
    Names args = c.options;
    // Two questions: the hint comes once.
    args.insert(args.end(), {"activate", "Sky Overhaul", "Sky Overhaul"});
    CliResult result = Run(args, "", c.terminal);
    EXPECT_EQ(result.code, 1);
    size_t count = 0;
    // Counts every occurrence by searching again from one past the last match.
    for (size_t at = result.err.find(hint); at != std::string::npos;
         at = result.err.find(hint, at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, c.hinted ? 1u : 0u) << result.err;
  }
}

// Every error-stream line of a failing or no-op command must begin with the program's name,
// including lines the engine produced.
TEST_F(CliMessagesTest, EveryMessageCarriesTheProgramsName) {
  Activate({"HD Textures", "Sky Overhaul"});
  ASSERT_EQ(Run({"group", "save", "G"}).code, 0);
  const std::vector<Names> commands = {
      {"deactivate", "HD Textures"},  // the engine's refusal
      {"activate", "Sky Overhaul"},
      {"deactivate", "No Intro"},
      {"create", "HD Textures"},
      {"rename", "HD Textures", "X"},  // the engine's refusal of an active mod
      {"delete", "HD Textures"},
      {"group", "save", ""},
      {"group", "show", "Nope"},
      {"conflicts", "No Intro"},
      {"activate", "--dry-run", "No Intro"},
      {"list", "--json", "--active", "--available"},
  };
  for (const Names& args : commands) {
    SCOPED_TRACE(testing::PrintToString(args));
    CliResult result = Run(args);
    // Asserted so that the prefix loop cannot pass with no lines at all.
    ASSERT_FALSE(result.err.empty());
    for (const std::string& line : Lines(result.err)) {
      // rfind with start 0 only looks at position 0, so this is a starts-with test.
      EXPECT_EQ(line.rfind("korvane-cli: ", 0), 0u) << line;
    }
  }
}

// ConflictQuestion turns the engine's CR LF text ("NAME has conflicts." then "Conflict:" lines)
// into the plain conflict lines plus a question with a file count. For text of any other shape it
// returns empty, and ConfirmWarning then shows the text itself in terminal line ends.
TEST(CliConflictQuestionTest, TheEnginesQuestionIsAskedInTheTerminalsWords) {
  struct Case {
    std::string text;
    // Text without the expected shape, such as no conflict line, another kind of line, or an empty
    // mod name, gives an empty question.
    std::string question;  // empty: asked as the engine put it
  };
  const Case cases[] = {
      {"Sky has conflicts.\r\nConflict: HD\\a.dds\r\nConflict: HD\\b.dds\r\n",
       "Conflict: HD\\a.dds\nConflict: HD\\b.dds\n"
       "Activate \"Sky\" anyway? It overrides 2 files of active mods."},
      // One file that two mods list is one file overridden.
      {"Sky has conflicts.\r\nConflict: A\\x.dds\r\nConflict: B\\X.DDS\r\n",
       "Conflict: A\\x.dds\nConflict: B\\X.DDS\n"
       "Activate \"Sky\" anyway? It overrides 1 file of active mods."},
      {"My Mod has conflicts.\r\nConflict: Other\\data\\x.ini",
       "Conflict: Other\\data\\x.ini\nActivate \"My Mod\" anyway? It overrides 1 file of active "
       "mods."},
      {"Sky has conflicts.\r\n", ""},                    // no conflict line
      {"Sky has conflicts.\r\nSomething else\r\n", ""},  // a line of another kind
      {"Missing mod: X\" Continue?", ""},
      {" has conflicts.\r\nConflict: A\\x\r\n", ""},  // no mod name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConflictQuestion(c.text), c.question);
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    TerminalPrompts prompts(out, err, in, AnswerMode::No);
    prompts.ConfirmWarning(c.text, "Warning");
    // The expected display is the built question or, failing that, the engine text with terminal
    // line ends.
    const std::string shown = c.question.empty() ? TerminalText(c.text) : c.question;
    std::string trimmed = shown;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    // AnswerMode::No answers without reading and echoes "n".
    EXPECT_EQ(err.str(), trimmed + " [y/N] n\n");
  }
}

// ErrorBox writes the engine's message as one line on the error stream, prefixed with the
// program's name.
TEST(CliConflictQuestionTest, EngineErrorsCarryTheProgramsName) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  TerminalPrompts prompts(out, err, in, AnswerMode::Ask);
  prompts.ErrorBox("A Can not be removed before \"B\"");
  EXPECT_EQ(err.str(), "korvane-cli: A Can not be removed before \"B\"\n");
}

}  // namespace
