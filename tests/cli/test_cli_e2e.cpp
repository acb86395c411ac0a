// The real korvane-cli program, started in a copy of the demo game folder with standard
// input that is not a terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"

namespace {

// The fixture's helpers are used as they are; this empty subclass only gives these end-to-end
// tests their own suite name.
class CliProgramTest : public CliFixture {};

using Names = std::vector<std::string>;

TEST_F(CliProgramTest, ListInTheGameFolderPrintsTheDemoMods) {
  // Nothing has been activated yet, so the demo mods appear only under "Available Mods", in the
  // order shown, and the "Activated Mods" heading has nothing after it.
  CliResult result = RunProgram({"list"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out,
            "Available Mods\n"
            "  Balance Tweaks\n"
            "  HD Textures\n"
            "  New Sounds Pack\n"
            "  No Intro\n"
            "  Sky Overhaul\n"
            "Activated Mods\n");
  EXPECT_EQ(result.err, "");
  // A relative --game from another folder finds the same mods.
  EXPECT_EQ(RunProgram({"-C", "./game/../game", "list"}, tmp.path()).out, result.out);
}

TEST_F(CliProgramTest, MissingModsFolderExits2AndModsOptionMakesIt) {
  // Removing the MODS folder makes the run fail before any command work: exit 2, the absolute path
  // in the message, and nothing on standard output.
  std::filesystem::remove_all(tmp / "game/MODS");
  CliResult missing = RunProgram({"list"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_TRUE(Contains(missing.err, "\"" + tmp / "game/MODS" + "\" does not exist")) << missing.err;
  EXPECT_EQ(missing.out, "");

  // The --mods folder is taken inside the game folder (game/Mods Folder) and made by this run; the
  // plain list that follows is expected to succeed with it.
  CliResult made = RunProgram({"--mods", "Mods Folder", "list"});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_TRUE(tmp.IsDir("game/Mods Folder"));
  EXPECT_EQ(RunProgram({"list"}).code, 0);
}

TEST_F(CliProgramTest, ActivateListDeactivateRestoresTheGameFolderByteForByte) {
  // The first run goes before the snapshot, so whatever it writes is already part of "before" and
  // only the activation can make a difference.
  ASSERT_EQ(RunProgram({"list"}).code, 0);
  const std::vector<std::string> before = GameState();

  CliResult on = RunProgram({"activate", "HD Textures"});
  EXPECT_EQ(on.code, 0) << on.err;
  EXPECT_TRUE(Contains(on.out, "HD Textures")) << on.out;
  EXPECT_NE(GameState(), before);
  // "list --active" prints bare names, one per line, with no heading.
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "HD Textures\n");

  CliResult off = RunProgram({"deactivate", "HD Textures"});
  EXPECT_EQ(off.code, 0) << off.err;
  EXPECT_EQ(GameState(), before);
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "");
}

TEST_F(CliProgramTest, DeclinedConflictAndStackingRuleExit1) {
  // HD Textures and Sky Overhaul both hold data/textures/sky.dds, so the second activation meets a
  // conflict that is reported with backslash separators.
  ASSERT_EQ(RunProgram({"activate", "HD Textures"}).code, 0);
  CliResult declined = RunProgram({"activate", "Sky Overhaul"});
  EXPECT_EQ(declined.code, 1);
  EXPECT_TRUE(Contains(declined.err, "Conflict: HD Textures\\data\\textures\\sky.dds\n"))
      << declined.err;
  // Standard input is /dev/null: the answer was no, and the program says how to say yes.
  EXPECT_TRUE(Contains(declined.err, "[y/N] n\nkorvane-cli: standard input is not a terminal"))
      << declined.err;
  EXPECT_TRUE(Contains(declined.err, "--yes answers yes")) << declined.err;
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "HD Textures\n");

  // Once --yes lets Sky Overhaul stack over HD Textures, deactivating the lower mod is refused
  // with exit 1, and both stay active in their order.
  ASSERT_EQ(RunProgram({"--yes", "activate", "Sky Overhaul"}).code, 0);
  CliResult stacked = RunProgram({"deactivate", "HD Textures"});
  EXPECT_EQ(stacked.code, 1);
  EXPECT_TRUE(Contains(stacked.err, "korvane-cli: HD Textures Can not be removed before"))
      << stacked.err;
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "HD Textures\nSky Overhaul\n");
}

TEST_F(CliProgramTest, GroupSaveDeactivateAllLoadRestoresTheSameState) {
  ASSERT_EQ(RunProgram({"activate", "No Intro", "New Sounds Pack", "HD Textures"}).code, 0);
  ASSERT_EQ(RunProgram({"group", "save", "Evening"}).code, 0);
  const std::string active = RunProgram({"list", "--active"}).out;
  const std::vector<std::string> activeState = GameState();

  // Here --yes comes after the command name; the last test puts it before, and both forms are
  // expected to work.
  CliResult all = RunProgram({"deactivate-all", "--yes"});
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "");

  CliResult loaded = RunProgram({"group", "load", "Evening"});
  EXPECT_EQ(loaded.code, 0) << loaded.err;
  EXPECT_EQ(RunProgram({"list", "--active"}).out, active);
  // Loading the group must restore both the active order and the game folder itself.
  EXPECT_EQ(GameState(), activeState);
}

// The whole round on the real program: a conflict answered yes, then deactivate-all. The
// game folder is byte for byte what it was, with every file's last-write time.
TEST_F(CliProgramTest, ConflictingActivationsThenDeactivateAllLeaveTheGameFolderAsItWas) {
  ASSERT_EQ(RunProgram({"list"}).code, 0);  // the first run writes the game's settings file
  const std::vector<std::string> before = GameState();
  // Lists each file of the game folder outside MODS, skipping folder entries (they end in "/"), as
  // "path@nanoseconds", for example "data/textures/sky.dds@<time>", so a restore that rewrites a
  // file with the same bytes still fails.
  const auto times = [this] {
    std::vector<std::string> result;
    for (const std::string& entry : tmp.Tree("game")) {
      if (entry.rfind("MODS/", 0) != 0 && entry.back() != '/') {
        result.push_back(entry + "@" + std::to_string(tmp.ModTimeNs("game/" + entry)));
      }
    }
    return result;
  };
  const std::vector<std::string> timesBefore = times();

  ASSERT_EQ(RunProgram({"activate", "HD Textures"}).code, 0);
  CliResult conflict = RunProgram({"--yes", "activate", "Sky Overhaul"});
  EXPECT_EQ(conflict.code, 0) << conflict.err;
  EXPECT_TRUE(Contains(conflict.err, "Conflict: HD Textures\\data\\textures\\sky.dds\n"))
      << conflict.err;
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "HD Textures\nSky Overhaul\n");
  // After the conflict is answered yes, the game's sky.dds holds the copy from the later-activated
  // mod.
  EXPECT_EQ(tmp.Read("game/data/textures/sky.dds"), tmp.Read("game/MODS/Sky Overhaul/data/textures/sky.dds"));

  CliResult all = RunProgram({"--yes", "deactivate-all"});
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(RunProgram({"list", "--active"}).out, "");
  EXPECT_EQ(GameState(), before);
  EXPECT_EQ(times(), timesBefore);
  // Once everything is deactivated, nothing is left under the !BACKUP folder.
  EXPECT_TRUE(tmp.Tree("game/MODS/!BACKUP").empty());
}

TEST_F(CliProgramTest, UnknownCommandExits2) {
  // A misspelt command exits 2 and writes nothing to standard output.
  CliResult result = RunProgram({"activ8", "HD Textures"});
  EXPECT_EQ(result.code, 2);
  EXPECT_TRUE(Contains(result.err, "unknown command \"activ8\"")) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
