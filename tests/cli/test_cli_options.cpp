// The command line itself: option parsing, name and flag checks, terminal questions, and
// the exit status of every kind of bad input.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_app.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/terminal_prompts.h"
#include "cli_fixture.h"
#include "engine/name_rules.h"

// Global options may stand before or after the command, and short options bundle ("-qn"). The last
// of --yes and --no wins. After "--" every word is an argument, and a lone "-" is taken as the
// command name.
TEST(CliOptionsTest, GlobalOptionsStandAnywhereAndDoubleDashEndsThem) {
  struct Case {
    std::vector<std::string> args;
    std::string game, command;
    std::vector<std::string> commandArgs, flags;
    AnswerMode answer;
    bool quiet;
  };
  const Case cases[] = {
      {{"-C", "g", "list", "--active"}, "g", "list", {}, {"--active"}, AnswerMode::Ask, false},
      {{"activate", "A", "-y", "B"}, "", "activate", {"A", "B"}, {}, AnswerMode::Yes, false},
      {{"--game=g", "-qn", "delete", "X"}, "g", "delete", {"X"}, {}, AnswerMode::No, true},
      {{"--yes", "--no", "update-all"}, "", "update-all", {}, {}, AnswerMode::No, false},
      {{"activate", "--", "-odd", "--yes"},
       "",
       "activate",
       {"-odd", "--yes"},
       {},
       AnswerMode::Ask,
       false},
      {{"list", "--", "--active"}, "", "list", {"--active"}, {}, AnswerMode::Ask, false},
      {{"-", "x"}, "", "-", {"x"}, {}, AnswerMode::Ask, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCliOptions(c.args, options, error)) << error;
    EXPECT_EQ(options.gameDir, c.game);
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.args, c.commandArgs);
    EXPECT_EQ(options.commandFlags, c.flags);
    // An unset answer means Ask.
    EXPECT_EQ(options.answer.value_or(AnswerMode::Ask), c.answer);
    EXPECT_EQ(options.quiet, c.quiet);
  }
}

TEST(CliOptionsTest, ValuedOptionsTakeTheirValue) {
  CliOptions options;
  std::string error;
  // A valued option takes the next word even when it begins with "--". The "=" form splits at the
  // first "=", so "a=b.log" stays whole.
  ASSERT_TRUE(ParseCliOptions({"--mods", "--odd", "--log-file=a=b.log", "list"}, options, error));
  ASSERT_TRUE(options.modsName.has_value());
  EXPECT_EQ(*options.modsName, "--odd");
  EXPECT_EQ(options.logFile, "a=b.log");
  EXPECT_EQ(options.command, "list");
}

TEST(CliOptionsTest, UnknownOptionsAndMissingValuesAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus", "list"}, {"-x"}, {"-yx"}, {"list", "--game"}, {"-C"}, {"--mods"}, {"--log-file"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    CliOptions options;
    std::string error;
    EXPECT_FALSE(ParseCliOptions(args, options, error));
    EXPECT_FALSE(error.empty());
  }
}

// Decimal or 0x/0X hex in the range 0 to 255, with any number of leading zeros. Signs, blanks,
// exponents and a bare "0x" are refused. 4294967297 is 2^32+1 and must not be accepted as 1.
TEST(CliOptionsTest, UpdateFlagsAreDecimalOrHexUpToFF) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t flags;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"255", true, 255},
      {"0xFF", true, 255},
      {"0X1f", true, 31},
      {"0x0", true, 0},
      {"007", true, 7},
      {"000000000000000000000000033", true, 33},
      {"256", false, 0},
      {"0x100", false, 0},
      {"4294967297", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"abc", false, 0},
      {"0x", false, 0},
      {"", false, 0},
      {"1e3", false, 0},
      {"0x1G", false, 0},
      {" 1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset to a value no case expects, so a success that leaves flags unset is caught. After a
    // failure the value is not checked.
    uint32_t flags = 12345;
    EXPECT_EQ(ParseUpdateFlags(c.text, flags), c.ok);
    if (c.ok) {
      EXPECT_EQ(flags, c.flags);
    }
  }
}

// CheckFolderName trims blanks and tabs and returns the name, or returns empty and sets the
// reason. Non-ASCII bytes pass; "=", "..", a trailing dot and an inner tab are refused.
TEST(CliOptionsTest, FolderNamesAreCheckedLikeTheNamePrompt) {
  struct Case {
    std::string raw;
    std::string name;   // empty: refused
    std::string error;  // part of the reason
  };
  const Case cases[] = {
      {"  New Mod  ", "New Mod", ""},
      {"\tTabbed\t", "Tabbed", ""},
      {"Caf\xC3\xA9 Mod", "Caf\xC3\xA9 Mod", ""},
      {"a:b", "", "Non valid characters: <>|\"\\/:*?="},
      {"  a<b  ", "", "Non valid characters"},
      {"Sky=Pack", "", "Non valid characters"},
      {"..", "", "cannot be a folder name"},
      {"Dot.", "", "end with a dot"},
      {"   ", "", "empty"},
      {"", "", "empty"},
      {"Tab\there", "", "control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    std::string error;
    EXPECT_EQ(CheckFolderName(c.raw, error), c.name);
    EXPECT_TRUE(Contains(error, c.error)) << error;
    // An error is set exactly when the name is refused.
    EXPECT_EQ(error.empty(), !c.name.empty());
  }
}

// Asked mode reads one line and accepts only "y" or "yes", in any case and with blanks and CR
// around it. End of input is a no and ends the prompt line. Yes and No modes do not read and echo
// their answer; Declined reports a no.
TEST(TerminalPromptsTest, OnlyYOrYesIsOk) {
  struct Case {
    AnswerMode mode;
    std::string input;
    bool ok;
    std::string shown;  // what follows the question on the error stream
  };
  const Case cases[] = {
      {AnswerMode::Ask, "y\n", true, " [y/N] "},    {AnswerMode::Ask, " YES \r\n", true, " [y/N] "},
      {AnswerMode::Ask, "Yes", true, " [y/N] "},    {AnswerMode::Ask, "\n", false, " [y/N] "},
      {AnswerMode::Ask, "n\n", false, " [y/N] "},   {AnswerMode::Ask, "yep\n", false, " [y/N] "},
      {AnswerMode::Ask, "", false, " [y/N] \n"},    {AnswerMode::Yes, "n\n", true, " [y/N] y\n"},
      {AnswerMode::No, "y\n", false, " [y/N] n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(c.input);
    TerminalPrompts prompts(out, err, in, c.mode);
    EXPECT_EQ(prompts.ConfirmWarning("Line one\r\nline two", "Warning"), c.ok);
    // The CR LF in the text is shown as LF.
    EXPECT_EQ(err.str(), "Line one\nline two" + c.shown);
    EXPECT_EQ(prompts.Declined(), !c.ok);
  }
}

TEST(TerminalPromptsTest, AQuestionEndingInALineEndKeepsTheAnswerOnItsLastLine) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  TerminalPrompts prompts(out, err, in, AnswerMode::No);
  prompts.ConfirmWarning("Missing mods:\r\nA\r\nB\r\n", "Warning");
  EXPECT_EQ(err.str(), "Missing mods:\nA\nB [y/N] n\n");
}

// Each question consumes exactly one input line, in order y, n, y. InputBox then finds no line
// left and returns false.
TEST(TerminalPromptsTest, QuestionsReadOneLineEach) {
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in("y\nn\ny\n");
  TerminalPrompts prompts(out, err, in, AnswerMode::Ask);
  EXPECT_TRUE(prompts.ConfirmStop("one", "c"));
  EXPECT_FALSE(prompts.ConfirmStop("two", "c"));
  EXPECT_TRUE(prompts.ConfirmWarning("three", "c"));
  std::string value = "offered";
  EXPECT_FALSE(prompts.InputBox("c", "p", value));
  EXPECT_EQ(prompts.UpdateOptions(0x21, true, 0, 0), 2u);
}

// Every kind of bad input ends with its status and a message, and changes nothing.
class CliExitStatusTest : public CliFixture {};

// Each bad input gets its exit status (2 for usage and names, 1 for a refusal, 0 for nothing to
// do) and its message. Nothing is printed on the output stream, and neither the game tree nor
// JSGME.INI changes.
TEST_F(CliExitStatusTest, BadInputAndRefusalsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // part of the message
  };
  const Case cases[] = {
      {{}, 2, "Usage: korvane-cli"},
      {{"frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"--bogus", "list"}, 2, "unknown option --bogus"},
      {{"list", "--active", "--available"}, 2, "not both"},
      {{"list", "extra"}, 2, "usage: korvane-cli list"},
      {{"activate", "--active", "HD Textures"}, 2, "--active is not an option of activate"},
      {{"info"}, 2, "usage: korvane-cli info MOD"},
      {{"activate"}, 2, "usage: korvane-cli activate [--dry-run] MOD..."},
      {{"activate", "Nope"},
       2,
       "no mod named \"Nope\" in " + modsDir.substr(0, modsDir.size() - 1)},
      {{"activate", "HD Textures", "hd textures"}, 2, "no mod named \"hd textures\""},
      {{"deactivate", "Nope"}, 2, "no mod named \"Nope\""},
      {{"update", "Nope"}, 2, "no mod named \"Nope\""},
      {{"info", "Nope"}, 2, "no mod named \"Nope\""},
      {{"create", "a:b"}, 2, "korvane-cli: Non valid characters: <>|\"\\/:*?=\n"},
      {{"create", "Tab\tX"}, 2, "control characters"},
      {{"create", "  "}, 2, "empty"},
      {{"options", "HD Textures", "0x100"}, 2, "FLAGS must be a number from 0 to 255"},
      {{"options", "HD Textures", "many"}, 2, "FLAGS must be"},
      {{"options", "HD Textures", "1", "2"}, 2, "usage: korvane-cli options MOD [FLAGS]"},
      {{"rename", "HD Textures", "a*b"}, 2, "Non valid characters"},
      {{"rename", "Nope", "X"}, 2, "no mod named \"Nope\""},
      {{"rename", "HD Textures"}, 2, "usage: korvane-cli rename OLD NEW"},
      {{"delete", "Nope"}, 2, "no mod named \"Nope\""},
      {{"group"}, 2, "usage: korvane-cli group"},
      {{"group", "bogus", "x"}, 2, "unknown group command \"bogus\""},
      {{"group", "load", "Nothing"}, 2, "no group named \"Nothing\""},
      {{"group", "show", "Nothing"}, 2, "no group named \"Nothing\""},
      {{"group", "list", "extra"}, 2, "usage: korvane-cli group list"},
      {{"group", "save"}, 2, "usage: korvane-cli group save NAME"},
      {{"group", "save", ""}, 2, "the group name is empty"},
      {{"group", "save", "Set "},
       2,
       "korvane-cli: a group name cannot begin or end with a blank\n"},
      {{"group", "save", "Two\nLines"}, 2, "cannot hold control characters"},
      {{"deactivate-all"}, 0, "korvane-cli: no mod is active: nothing to deactivate\n"},
      {{"create", "HD Textures"}, 1, "already exists"},
      {{"create", "sky overhaul"}, 1, "already exists"},
      {{"status", "extra"}, 2, "usage: korvane-cli status [--json]"},
      {{"conflicts", "A", "B"}, 2, "usage: korvane-cli conflicts [MOD] [--json]"},
      {{"conflicts", "Nope"}, 2, "no mod named \"Nope\""},
      {{"list", "--dry-run"}, 2, "--dry-run is not an option of list"},
      {{"activate", "--json", "HD Textures"}, 2, "--json is not an option of activate"},
      {{"deactivate-all", "--dry-run"}, 2, "--dry-run is not an option of deactivate-all"},
      {{"help", "--json"}, 2, "--json is not an option of help"},
      {{"help", "frobnicate"}, 2, "unknown command \"frobnicate\""},
      {{"deactivate", "--dry-run", "Nope"}, 2, "no mod named \"Nope\""},
      {{"delete", "HD Textures"}, 1, "Delete Mod \"HD Textures\" ??? [y/N] n\n"},
  };
  // The run comes before the snapshots so that records made by the first start are not counted as
  // a change.
  Run({"list"});  // the first start leaves the engine's records behind
  const std::vector<std::string> before = GameState();
  const std::string iniBefore = ModsIni();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliResult result = Run(c.args);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(GameState(), before);
  EXPECT_EQ(ModsIni(), iniBefore);
}

TEST_F(CliExitStatusTest, HelpAndVersion) {
  CliResult help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(Contains(help.out, "Usage: korvane-cli [OPTIONS] COMMAND [ARGS...]"));
  EXPECT_TRUE(Contains(help.out, "group unload NAME"));
  CliResult version = Run({"--version"});
  EXPECT_EQ(version.code, 0);
  // The version line is built from the KORVANE_VERSION macro.
  EXPECT_EQ(version.out, std::string("korvane-cli ") + KORVANE_VERSION + "\n");
}

// The game folder is checked before anything is created: a path that does not exist, a file in its
// place, no mods folder, or a bad --mods name gives exit 2. The final loop proves that no folder
// was made under "bare".
TEST_F(CliExitStatusTest, MissingGameOrModsFolder) {
  const std::string bare = tmp.MakeDir("bare");
  tmp.Write("bare/Game.exe", "game");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {{"--game", tmp / "nowhere", "list"},
       2,
       "the game folder \"" + tmp / "nowhere" + "\" does not exist"},
      {{"--game", bare + "Game.exe", "list"},
       2,
       "the game folder \"" + tmp / "bare/Game.exe" + "\" is not a folder"},
      {{"--game", bare, "list"},
       2,
       "the mods folder \"" + tmp / "bare/MODS" + "\" does not exist (--mods NAME creates one)"},
      {{"--game", bare, "--mods", "a:b", "list"}, 2, "--mods: Non valid characters"},
      {{"--game", bare, "--mods", " ", "list"}, 2, "--mods: the name is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::ostringstream out, err;
    std::istringstream in;
    // RunCli is called directly with its own streams, so the --game path given in each case picks
    // the folder.
    EXPECT_EQ(RunCli(c.args, out, err, in, false), c.code);
    EXPECT_TRUE(Contains(err.str(), c.err)) << err.str();
  }
  for (const std::string& entry : tmp.Tree("bare")) {
    // Tree entries ending in '/' are folders, and none may appear.
    EXPECT_NE(entry.back(), '/') << "no folder may be made: " << entry;
  }
}
