// Help: the usage and the help of each command, reached without a game folder, and
// "did you mean" for mistyped commands, mods and groups.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_app.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/suggestions.h"
#include "cli_fixture.h"

namespace {

// Calls RunCli directly with string streams for output and error, an empty input stream and false
// as the last argument, and returns the exit code with both captured texts.
CliResult RunWithoutGame(std::vector<std::string> args) {
  // A game folder that does not exist: help must not need one.
  args.insert(args.begin(), {"--game", "/nonexistent/korvane/game"});
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  CliResult result;
  result.code = RunCli(args, out, err, in, false);
  result.out = out.str();
  result.err = err.str();
  return result;
}

TEST(CliHelpTest, EachWayOfAskingGivesTheCommandsHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    std::string part;  // something only that help says
  };
  // Help is reached by "help CMD", "CMD --help", and "-h" before or after the command, even with a
  // mod name after it; a group subcommand with --help prints the whole group help, whose first
  // line is "group list".
  const Case cases[] = {
      {{"help", "activate"},
       "Usage: korvane-cli [OPTIONS] activate [--dry-run] MOD...",
       "--dry-run   list what each activation would change"},
      {{"activate", "--help"},
       "Usage: korvane-cli [OPTIONS] activate [--dry-run] MOD...",
       "Activate \"MOD\" anyway?"},
      {{"-h", "deactivate", "HD Textures"},
       "Usage: korvane-cli [OPTIONS] deactivate [--dry-run] MOD...",
       "cannot go before"},
      {{"group", "load", "--help"},
       "Usage: korvane-cli [OPTIONS] group list",
       "       korvane-cli [OPTIONS] group delete NAME\n"},
      {{"help", "status"}, "Usage: korvane-cli [OPTIONS] status [--json]", "recovery"},
      {{"conflicts", "-h"}, "Usage: korvane-cli [OPTIONS] conflicts [MOD] [--json]", "(removed)"},
      {{"help", "help"}, "Usage: korvane-cli [OPTIONS] help [COMMAND]", "--help\" does the"},
      {{"help"}, "Usage: korvane-cli [OPTIONS] COMMAND [ARGS...]", "  status [--json]"},
      {{"--help"}, "Usage: korvane-cli [OPTIONS] COMMAND [ARGS...]", "conflicts [MOD] [--json]"},
  };
  for (const Case& c : cases) {
    // PrintToString labels each failure with the argument vector of its case.
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliResult result = RunWithoutGame(c.args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // An assertion, so front() is never called on an empty list of lines.
    ASSERT_FALSE(Lines(result.out).empty());
    EXPECT_EQ(Lines(result.out).front(), c.firstLine);
    EXPECT_TRUE(Contains(result.out, c.part)) << result.out;
  }
}

TEST(CliHelpTest, EveryCommandIsInTheUsageAndItsHelpNamesIt) {
  // Each name from CommandNames must appear in the usage on its own line after two blanks, and its
  // help must start with its own usage line; rfind(..., 0) == 0 checks that prefix.
  const std::string usage = CliUsage();
  for (const std::string& name : CommandNames()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Contains(usage, "\n  " + name)) << usage;
    std::string text;
    ASSERT_TRUE(CommandHelpText(name, text));
    EXPECT_EQ(text.rfind("Usage: korvane-cli [OPTIONS] " + name, 0), 0u) << text;
  }
  std::string text;
  // CommandHelpText returns false for a name that is not a command.
  EXPECT_FALSE(CommandHelpText("frobnicate", text));
}

TEST(CliHelpTest, HelpOfAnUnknownCommandSuggestsTheNearOne) {
  // The help of an unknown command is an error: exit 2, a suggestion on standard error and no
  // output.
  CliResult result = RunWithoutGame({"help", "activat"});
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.err, "korvane-cli: unknown command \"activat\"; did you mean \"activate\"?\n");
  EXPECT_EQ(result.out, "");
}

TEST(CliSuggestionsTest, OnlyNearNamesAreSuggested) {
  const std::vector<std::string> known = {"list",         "status",     "activate",    "deactivate",
                                          "update",       "update-all", "HD Textures", "No Intro",
                                          "Sky Overhaul", "ab",         "ac"};
  struct Case {
    std::string typed;
    std::vector<std::string> suggested;
  };
  // The cases show that letter case is ignored, a dropped letter or two swapped neighbours count
  // as near, a two-letter name allows no more than one edit, ties return every match in the order
  // of known, and an exact name, an empty string or a far name gives nothing.
  const Case cases[] = {
      {"activat", {"activate"}},         // a letter dropped
      {"actvate", {"activate"}},         // a letter dropped inside
      {"ACTIVATE", {"activate"}},        // letter case only
      {"hd textures", {"HD Textures"}},  // letter case only, with a blank
      {"statsu", {"status"}},            // two neighbours swapped
      {"deactivte", {"deactivate"}},     // the nearest, not "activate"
      {"updat-all", {"update-all"}},
      {"Sky Overhual", {"Sky Overhaul"}},
      {"No Intr0", {"No Intro"}},
      {"lst", {"list"}},     // one edit for a short name
      {"lt", {}},            // two edits: too far for two letters
      {"ad", {"ab", "ac"}},  // equally near: both
      {"frobnicate", {}},
      {"", {}},
      {"update", {}},  // an exact name needs no suggestion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(SimilarNames(c.typed, known), c.suggested);
  }
  // Two suggestions are joined with "or"; when nothing is near, DidYouMean returns an empty
  // string, so callers can append it without checking.
  EXPECT_EQ(DidYouMean("ad", known), "; did you mean \"ab\" or \"ac\"?");
  EXPECT_EQ(DidYouMean("zzz", known), "");
}

class CliSuggestionMessages : public CliFixture {};

TEST_F(CliSuggestionMessages, UnknownCommandsModsAndGroupsNameTheNearestOne) {
  // A mod is activated and a group is saved first, so there is a group name to suggest.
  ASSERT_EQ(Run({"activate", "No Intro"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "Evening"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the end of the message
  };
  const Case cases[] = {
      {{"activat", "HD Textures"}, "unknown command \"activat\"; did you mean \"activate\"?\n"},
      {{"STATUS"}, "unknown command \"STATUS\"; did you mean \"status\"?\n"},
      {{"frobnicate"}, "unknown command \"frobnicate\" (korvane-cli --help for usage)\n"},
      {{"activate", "hd textures"}, "letter case included); did you mean \"HD Textures\"?\n"},
      {{"info", "Sky Overhual"}, "; did you mean \"Sky Overhaul\"?\n"},
      {{"deactivate", "no intro"}, "; did you mean \"No Intro\"?\n"},
      {{"activate", "Texture Pack"}, "(mod names are matched exactly, letter case included)\n"},
      {{"group", "load", "evenin"}, "no group named \"evenin\"; did you mean \"Evening\"?\n"},
      {{"group", "lod", "Evening"}, "unknown group command \"lod\"; did you mean \"load\"?\n"},
  };
  const std::vector<std::string> before = GameState();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliResult result = Run(c.args);
    // Each case exits 2, begins with the program's prefix and ends with the expected tail;
    // ASSERT_GE keeps substr from starting before the beginning of a shorter message.
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err.rfind("korvane-cli: ", 0), 0u) << result.err;
    ASSERT_GE(result.err.size(), c.err.size()) << result.err;
    EXPECT_EQ(result.err.substr(result.err.size() - c.err.size()), c.err);
  }
  // A suggestion is only a suggestion: nothing was done with it.
  EXPECT_EQ(GameState(), before);
}

}  // namespace
