// Reports: status, conflicts and the --json form of list, status and conflicts.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/json_writer.h"
#include "cli_fixture.h"
#include "engine/journal.h"

namespace {

using Names = std::vector<std::string>;

// Test fixture that adds two helpers: activating a set of mods in one command, and the game and
// mods folders as the status report prints them.
class CliReportsTest : public CliFixture {
 protected:
  // Runs a single activate command, with --yes so no question waits and -q for quiet. The mods are
  // stacked in the order given. An ASSERT failure here ends only this helper, so the calling test
  // carries on.
  void Activate(const Names& mods) {
    Names args = {"--yes", "-q", "activate"};
    args.insert(args.end(), mods.begin(), mods.end());
    ASSERT_EQ(Run(args).code, 0);
  }
  // Drops the final character of gameDir, its trailing delimiter, because the reports print
  // folders without it.
  std::string Game() const { return gameDir.substr(0, gameDir.size() - 1); }
  std::string Mods() const { return modsDir.substr(0, modsDir.size() - 1); }
};

TEST_F(CliReportsTest, StatusShowsTheFoldersAndTheActiveModsInStackingOrder) {
  CliResult none = Run({"status"});
  EXPECT_EQ(none.code, 0) << none.err;
  EXPECT_EQ(none.out, "Game folder: " + Game() + "\nMods folder: " + Mods() +
                          "\nMods: 5, 0 active\nActive mods: none\nInterrupted operation: none\n");

  // Activation order decides the stacking, so status lists No Intro first, not alphabetically.
  // Counts use the singular form for one: "1 file", "1 game file removed".
  Activate({"No Intro", "HD Textures", "Balance Tweaks"});
  CliResult some = Run({"status"});
  EXPECT_EQ(some.code, 0) << some.err;
  EXPECT_EQ(some.out, "Game folder: " + Game() + "\nMods folder: " + Mods() +
                          "\nMods: 5, 3 active\n"
                          "Active mods, earliest activation first:\n"
                          "  No Intro: 0 files, 1 game file removed\n"
                          "  HD Textures: 2 files\n"
                          "  Balance Tweaks: 1 file\n"
                          "Interrupted operation: none\n");
  EXPECT_EQ(some.err, "");
}

TEST_F(CliReportsTest, StatusReportsWhatRecoveryDidWithAnInterruptedOperation) {
  ASSERT_EQ(Run({"list"}).code, 0);
  const std::vector<std::string> before = GameState();
  // An activation that was killed before its first change: its journal is all there is.
  Journal journal;
  journal.op = JournalOp::Activate;
  journal.mod = "Balance Tweaks";
  journal.pids = {999999};
  WriteJournal(modsDir, journal);

  CliResult text = Run({"status"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(Contains(text.out,
                       "Interrupted operation: found and dealt with before this command\n"
                       "  Recovering: an interrupted activate of Balance Tweaks\n"
                       "  Recovering: undoing the activation of Balance Tweaks\n"))
      << text.out;
  EXPECT_TRUE(Contains(text.out, "  Recovering: done\n")) << text.out;
  // Recovery deletes the journal once it has dealt with it. That is why the next status reports
  // nothing.
  EXPECT_FALSE(tmp.Exists("game/MODS/korvane.journal"));
  EXPECT_EQ(GameState(), before);
  // Dealt with once: the next status finds nothing.
  EXPECT_TRUE(Contains(Run({"status"}).out, "Interrupted operation: none\n"));

  // With --json the recovery lines are in the value, and the standard output holds
  // nothing else.
  WriteJournal(modsDir, journal);
  CliResult json = Run({"status", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  // With --json the standard output holds exactly one line, the JSON value. Any other text there
  // would make this count more than one.
  EXPECT_EQ(Lines(json.out).size(), 1u) << json.out;
  EXPECT_TRUE(Contains(json.out,
                       ",\"recovery\":[\"Recovering: an interrupted activate of "
                       "Balance Tweaks\","))
      << json.out;
  // The recovery log still goes to standard error while the JSON value goes to standard output.
  EXPECT_TRUE(Contains(json.err, "Recovering: done\n")) << "the log goes beside the JSON";
}

TEST_F(CliReportsTest, JsonFormsOfListAndStatus) {
  Activate({"HD Textures", "No Intro"});
  struct Case {
    Names args;
    std::string out;
  };
  // Covers --json before or after the command. With --active or --available the other key is left
  // out entirely, not written as empty.
  const Case cases[] = {
      {{"list", "--json"},
       "{\"available\":[\"Balance Tweaks\",\"New Sounds Pack\",\"Sky Overhaul\"],"
       "\"active\":[\"HD Textures\",\"No Intro\"]}\n"},
      {{"list", "--active", "--json"}, "{\"active\":[\"HD Textures\",\"No Intro\"]}\n"},
      {{"--json", "list", "--available"},
       "{\"available\":[\"Balance Tweaks\",\"New Sounds Pack\",\"Sky Overhaul\"]}\n"},
      {{"status", "--json"},
       "{\"game_folder\":" + JsonString(Game()) + ",\"mods_folder\":" + JsonString(Mods()) +
           ",\"mods\":5,\"active\":[{\"name\":\"HD Textures\",\"files\":2,\"removed\":0},"
           "{\"name\":\"No Intro\",\"files\":0,\"removed\":1}],\"recovery\":null}\n"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the arguments of the case that produced it.
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliResult result = Run(c.args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(CliReportsTest, ConflictsNameWhichModOverridesWhichFiles) {
  // A mod that places the intro, and No Intro over it, which removes it.
  tmp.Write("game/MODS/Intro Remake/data/video/intro.bik", "remade intro");
  tmp.Write("game/MODS/Sky Overhaul/data/textures/rock.dds", "sky's rock");
  Activate({"HD Textures", "Intro Remake", "Sky Overhaul", "No Intro"});

  struct Case {
    Names args;
    std::string out;
    std::string err;
  };
  // An inactive mod that overrides nothing still exits with code 0. It explains itself on standard
  // error and writes nothing to standard output.
  const Case cases[] = {
      {{"conflicts"},
       "\"Sky Overhaul\" overrides \"HD Textures\":\n"
       "  data\\textures\\rock.dds\n"
       "  data\\textures\\sky.dds\n"
       "\"No Intro\" overrides \"Intro Remake\":\n"
       "  data\\video\\intro.bik (removed)\n",
       ""},
      {{"conflicts", "Intro Remake"},
       "\"No Intro\" overrides \"Intro Remake\":\n  data\\video\\intro.bik (removed)\n",
       ""},
      {{"conflicts", "Balance Tweaks"},
       "",
       "korvane-cli: \"Balance Tweaks\" is not active and would override no file of an active "
       "mod\n"},
      {{"conflicts", "--json", "No Intro"},
       "{\"conflicts\":[{\"mod\":\"No Intro\",\"active\":true,\"overrides\":\"Intro Remake\","
       "\"files\":[],\"removed\":[\"data\\\\video\\\\intro.bik\"]}]}\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliResult result = Run(c.args);
    EXPECT_EQ(result.code, 0) << result.err;
    // Files in install-log order, which follows the listing; compare them as sets.
    Names got = Lines(result.out);
    Names want = Lines(c.out);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << result.out;
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(CliReportsTest, ConflictsOfAnInactiveModAreWhatItsActivationWouldOverride) {
  Activate({"HD Textures"});
  CliResult would = Run({"conflicts", "Sky Overhaul"});
  EXPECT_EQ(would.code, 0) << would.err;
  EXPECT_EQ(would.out,
            "\"Sky Overhaul\" (not active) would override \"HD Textures\":\n"
            "  data\\textures\\sky.dds\n");
  // In JSON an inactive mod is shown by "active":false, not by a "(not active)" label. The
  // backslashes in the paths are doubled by escaping.
  CliResult json = Run({"conflicts", "Sky Overhaul", "--json"});
  EXPECT_EQ(json.out,
            "{\"conflicts\":[{\"mod\":\"Sky Overhaul\",\"active\":false,\"overrides\":\"HD "
            "Textures\",\"files\":[\"data\\\\textures\\\\sky.dds\"],\"removed\":[]}]}\n");
  // And it is what the activation's question counts.
  CliResult asked = Run({"activate", "Sky Overhaul"});
  EXPECT_TRUE(Contains(asked.err, "It overrides 1 file of active mods.")) << asked.err;

  // With HD Textures the only active mod, nothing overrides anything. The command still exits with
  // 0 and says so on standard error.
  CliResult none = Run({"conflicts"});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "korvane-cli: no active mod overrides files of another\n");
  EXPECT_EQ(Run({"conflicts", "--json"}).out, "{\"conflicts\":[]}\n");
}

TEST(CliJsonTest, StringsAreEscapedAndAlwaysValid) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"data\\textures", "\"data\\\\textures\""},
      {"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {"Caf\xC3\xA9 \xE2\x82\xAC", "\"Caf\xC3\xA9 \xE2\x82\xAC\""},  // UTF-8 stays as it is
      {"\xF0\x9F\x8E\xAE", "\"\xF0\x9F\x8E\xAE\""},
      {"ANSI \xE9t\xE9", "\"ANSI \\ufffdt\\ufffd\""},  // not UTF-8: replaced
      {"cut \xE2\x82", "\"cut \\ufffd\\ufffd\""},
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},             // overlong
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

TEST(CliJsonTest, TheWriterPlacesCommasAndColons) {
  std::ostringstream out;
  // The writer streams to out as calls arrive. Key writes the name and a colon, a comma goes
  // between sibling values, and calls chain because each returns the writer.
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a").BeginArray().EndArray();
  json.Key("b").BeginArray().Number(1).Bool(false).Null().BeginObject().EndObject().EndArray();
  json.Key("c").StringArray({"x", "y"});
  json.Key("d").BeginObject().Key("e").Number(-2).EndObject();
  // Finish ends the output with a newline, matching the one line each --json command prints.
  json.EndObject().Finish();
  EXPECT_EQ(out.str(), "{\"a\":[],\"b\":[1,false,null,{}],\"c\":[\"x\",\"y\"],\"d\":{\"e\":-2}}\n");
}

}  // namespace
