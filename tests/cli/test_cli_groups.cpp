// Groups, rename and delete, run in-process on a copy of the demo game.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"

namespace {

// The fixture's helpers are used as they are; these tests call Run, the in-process runner, rather
// than RunProgram.
class CliGroupsTest : public CliFixture {};

using Names = std::vector<std::string>;

TEST_F(CliGroupsTest, SaveListShowLoadAddUnloadDelete) {
  ASSERT_EQ(Run({"activate", "No Intro", "Balance Tweaks"}).code, 0);
  // The name is saved with "=" turned into "-", which is why the listing shows "Easy-Mode".
  CliResult saved = Run({"group", "save", "Easy=Mode"});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(Run({"group", "list"}).out, "Easy-Mode\n");
  // "=" and "-" name the same group.
  EXPECT_EQ(Run({"group", "show", "Easy=Mode"}).out, "No Intro\nBalance Tweaks\n");
  EXPECT_EQ(Run({"group", "show", "Easy-Mode"}).out, "No Intro\nBalance Tweaks\n");

  // load replaces the active mods by the group, in its stored order.
  ASSERT_EQ(Run({"--yes", "deactivate-all"}).code, 0);
  ASSERT_EQ(Run({"activate", "Balance Tweaks", "New Sounds Pack"}).code, 0);
  // Balance Tweaks and New Sounds Pack are active; load drops New Sounds Pack and leaves the
  // group's order, with No Intro first.
  CliResult loaded = Run({"group", "load", "Easy-Mode"});
  EXPECT_EQ(loaded.code, 0) << loaded.err;
  EXPECT_EQ(ActiveMods(), (Names{"No Intro", "Balance Tweaks"}));

  // add keeps what is active.
  ASSERT_EQ(Run({"deactivate", "Balance Tweaks"}).code, 0);
  ASSERT_EQ(Run({"activate", "New Sounds Pack"}).code, 0);
  // With No Intro and New Sounds Pack active, add keeps both and appends the missing member
  // Balance Tweaks after them.
  EXPECT_EQ(Run({"group", "add", "Easy-Mode"}).code, 0);
  EXPECT_EQ(ActiveMods(), (Names{"No Intro", "New Sounds Pack", "Balance Tweaks"}));

  // The test expects update to leave the same three mods active, with New Sounds Pack moved to the
  // front.
  EXPECT_EQ(Run({"group", "update", "Easy-Mode"}).code, 0);
  EXPECT_EQ(ActiveMods(), (Names{"New Sounds Pack", "No Intro", "Balance Tweaks"}));

  // unload deactivates only the group's members, so New Sounds Pack, which is not one, stays
  // active.
  EXPECT_EQ(Run({"group", "unload", "Easy-Mode"}).code, 0);
  EXPECT_EQ(ActiveMods(), Names{"New Sounds Pack"});

  EXPECT_EQ(Run({"group", "delete", "Easy=Mode"}).code, 0);
  EXPECT_EQ(Run({"group", "list"}).out, "");
  // After deletion, show of that name exits 2, as for any unknown group.
  EXPECT_EQ(Run({"group", "show", "Easy-Mode"}).code, 2);
}

TEST_F(CliGroupsTest, SavingWithNoActiveModRemovesTheGroup) {
  ASSERT_EQ(Run({"activate", "No Intro"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "G"}).code, 0);
  ASSERT_EQ(Run({"deactivate", "No Intro"}).code, 0);
  // Saving an existing group while nothing is active exits 0 but deletes the group and says so on
  // standard error.
  CliResult emptied = Run({"group", "save", "G"});
  EXPECT_EQ(emptied.code, 0);
  EXPECT_TRUE(Contains(emptied.err, "no mod is active: group \"G\" removed")) << emptied.err;
  EXPECT_EQ(Run({"group", "list"}).out, "");
}

TEST_F(CliGroupsTest, MissingMemberIsAskedAbout) {
  ASSERT_EQ(Run({"activate", "No Intro", "Balance Tweaks"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "G"}).code, 0);
  ASSERT_EQ(Run({"--yes", "deactivate-all"}).code, 0);
  // Renaming the mod's folder makes the group's "No Intro" entry point at a mod that no longer
  // exists.
  std::filesystem::rename(tmp / "game/MODS/No Intro", tmp / "game/MODS/Gone");

  CliResult cancelled = Run({"group", "load", "G"});
  // The missing-member question gets the answer n, so the whole load is cancelled: exit 1 and no
  // member is activated, not even the one that exists.
  EXPECT_EQ(cancelled.code, 1);
  EXPECT_TRUE(Contains(cancelled.err, "Missing mod: No Intro\" Continue? [y/N] n\n"))
      << cancelled.err;
  EXPECT_TRUE(ActiveMods().empty());

  // With --yes the missing member is skipped and the rest of the group is activated.
  CliResult skipped = Run({"--yes", "group", "load", "G"});
  EXPECT_EQ(skipped.code, 0) << skipped.err;
  EXPECT_EQ(ActiveMods(), Names{"Balance Tweaks"});
}

TEST_F(CliGroupsTest, MemberDeclinedAtItsConflictFailsTheLoad) {
  ASSERT_EQ(Run({"activate", "Sky Overhaul"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "Sky"}).code, 0);
  ASSERT_EQ(Run({"deactivate", "Sky Overhaul"}).code, 0);
  ASSERT_EQ(Run({"activate", "HD Textures"}).code, 0);

  // Sky Overhaul conflicts with the active HD Textures; declining it fails the add with exit 1 and
  // leaves only HD Textures active.
  CliResult result = Run({"group", "add", "Sky"});
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(Contains(result.err, "not activated: \"Sky Overhaul\"")) << result.err;
  EXPECT_EQ(ActiveMods(), Names{"HD Textures"});
}

TEST_F(CliGroupsTest, RenameMovesTheFolderFlagsAndGroupEntries) {
  ASSERT_EQ(Run({"options", "No Intro", "5"}).code, 0);
  ASSERT_EQ(Run({"activate", "No Intro", "Balance Tweaks"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "G"}).code, 0);
  ASSERT_EQ(Run({"deactivate", "Balance Tweaks", "No Intro"}).code, 0);

  // The new name has blanks around it, and the test expects them trimmed to "Skip Intro".
  CliResult renamed = Run({"rename", "No Intro", "  Skip Intro "});
  EXPECT_EQ(renamed.code, 0) << renamed.err;
  EXPECT_FALSE(tmp.Exists("game/MODS/No Intro"));
  EXPECT_TRUE(tmp.Exists("game/MODS/Skip Intro/data/video/intro.bik-remove"));
  // The group's entry is renamed in place and keeps its position.
  EXPECT_EQ(Run({"group", "show", "G"}).out, "Skip Intro\nBalance Tweaks\n");
  EXPECT_EQ(Lines(Run({"options", "Skip Intro"}).out).front(),
            "Update flags of \"Skip Intro\": 5 (0x05)");
}

TEST_F(CliGroupsTest, RenameRefusals) {
  ASSERT_EQ(Run({"activate", "HD Textures"}).code, 0);
  struct Case {
    std::string from, to;
    int code;
    std::string err;
  };
  // The cases: an active mod is refused; a taken name is refused even when only letter case
  // differs; the mod's own name exits 0 and changes nothing; a trailing dot is a usage error with
  // exit 2.
  const Case cases[] = {
      {"HD Textures", "HD", 1, "deactivate it before renaming"},
      {"No Intro", "Sky Overhaul", 1, "already exists"},
      {"No Intro", "sky overhaul", 1, "already exists"},
      {"No Intro", "No Intro", 0, "is the mod's name already"},
      {"No Intro", "Dot.", 2, "end with a dot"},
  };
  // A first run before the snapshot, so anything it writes is already in "before".
  Run({"list"});
  const std::vector<std::string> before = GameState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    CliResult result = Run({"rename", c.from, c.to});
    EXPECT_EQ(result.code, c.code);
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
  }
  // None of the cases, including the one that exits 0, may change the game folder.
  EXPECT_EQ(GameState(), before);
}

TEST_F(CliGroupsTest, DeleteAsksAndRefusesActiveMods) {
  // With a terminal and "no" as input, the question goes to standard error without a newline, and
  // the delete is declined with exit 1.
  CliResult declined = Run({"delete", "No Intro"}, "no\n", /*terminal=*/true);
  EXPECT_EQ(declined.code, 1);
  EXPECT_EQ(declined.err, "Delete Mod \"No Intro\" ??? [y/N] ");
  EXPECT_TRUE(tmp.Exists("game/MODS/No Intro"));

  ASSERT_EQ(Run({"activate", "HD Textures"}).code, 0);
  // An active mod is refused even with --yes, before any question is asked.
  CliResult active = Run({"--yes", "delete", "HD Textures"});
  EXPECT_EQ(active.code, 1);
  EXPECT_FALSE(Contains(active.err, "[y/N]")) << "no question for a refused delete";
  EXPECT_TRUE(tmp.Exists("game/MODS/HD Textures"));

  CliResult deleted = Run({"--yes", "delete", "No Intro"});
  EXPECT_EQ(deleted.code, 0) << deleted.err;
  EXPECT_FALSE(tmp.Exists("game/MODS/No Intro"));
  // The output names the deleted folder by its full path under modsDir, with the platform's
  // separator.
  EXPECT_TRUE(Contains(deleted.out, "File Delete: " + modsDir + Native("No Intro/"))) << deleted.out;
  EXPECT_FALSE(Contains(Run({"list"}).out, "No Intro"));
}

}  // namespace
