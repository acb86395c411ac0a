// Settings and logs that no command could ever get past: a damaged install log stops only
// the work on its own mod, and dependency lists that could never be satisfied (a mod on
// itself, mods waiting for each other in a ring) are repaired, saying so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mods_handler.h"
#include "mod_fixture.h"

namespace {

using DamagedRecords = ModFixture;
using Strings = std::vector<std::string>;

TEST_F(DamagedRecords, ADamagedInstallLogStopsOnlyItsOwnMod) {
  AddGameFile("data/a.txt", "game a");
  AddModFile("A", "data/a.txt", "A");
  AddModFile("B", "data/b.txt", "B");
  ASSERT_EQ(InitHandler(), 2);
  ASSERT_EQ(handler.ModInstall("A"), 0);
  // A power cut left the log full of NUL bytes.
  tmp.Write("game/MODS/!INSTLOGS/A install.log", std::string(64, '\0'));

  ASSERT_EQ(handler.ScanSource(), 2);
  EXPECT_FALSE(Mod("A").Attention.empty());
  EXPECT_TRUE(LogHas("Needs attention: A: " + Mod("A").Attention));
  EXPECT_EQ(handler.ModHint("A"), "Needs attention: " + Mod("A").Attention);

  // Work on other mods goes on; A is left exactly as it is.
  EXPECT_EQ(handler.ModInstall("B"), 0);
  EXPECT_EQ(GameText("data/b.txt"), "B");
  prompts.asked.clear();
  EXPECT_EQ(handler.ModRemove("A"), -1);
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_NE(prompts.asked[0].find("A needs attention"), std::string::npos);
  EXPECT_EQ(GameText("data/a.txt"), "A");
  EXPECT_TRUE(Mod("A").Active());
  handler.ModRemoveAll();
  EXPECT_FALSE(Mod("B").Active());
  EXPECT_EQ(InstallLogText("A"), std::string(64, '\0'));
}

TEST_F(DamagedRecords, ASelfDependencyNoLongerBlocks) {
  AddGameFile("data/a.txt", "game a");
  AddModFile("A", "data/a.txt", "A");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(handler.ModInstall("A"), 0);
  tmp.Write("game/MODS/JSGME.INI", ModsIniText() + "[DEPENDANCIES]\r\nA=\"A\"\r\n");
  handler.ScanSource();
  EXPECT_TRUE(LogHas("Dependency dropped: A on itself"));
  EXPECT_EQ(handler.ModRemove("A"), 0);
  EXPECT_EQ(GameText("data/a.txt"), "game a");
}

// A over the game, B over A: A waits for B. A hand-edited B waiting for A would block both
// for ever; the backups show which one is true.
TEST_F(DamagedRecords, ACycleIsBrokenTheWayTheBackupsShow) {
  AddGameFile("data/x.txt", "game x");
  AddModFile("A", "data/x.txt", "A x");
  AddModFile("B", "data/x.txt", "B x");
  ASSERT_EQ(InitHandler(), 2);
  prompts.confirms = {true};
  ASSERT_EQ(handler.ModInstall("A"), 0);
  ASSERT_EQ(handler.ModInstall("B"), 0);
  ASSERT_EQ(Mod("A").Deps, "\"B\"");
  std::string ini = ModsIniText();
  ini.insert(ini.find("[DEPENDANCIES]\r\n") + 16, "B=\"A\"\r\n");
  tmp.Write("game/MODS/JSGME.INI", ini);
  handler.ScanSource();
  EXPECT_EQ(Mod("A").Deps, "\"B\"");
  EXPECT_EQ(Mod("B").Deps, "");
  EXPECT_TRUE(LogHas("Dependency dropped: B on A, a cycle"));
  EXPECT_EQ(handler.ModRemoveAll(), 2);
  EXPECT_EQ(GameText("data/x.txt"), "game x");
  EXPECT_EQ(BackupFiles(), Strings{});
}

// Three mods waiting in a ring, none of them over another's files: the edge most against
// the order of activation goes (C, the latest, waiting for A), and all can be deactivated.
TEST_F(DamagedRecords, ALongerCycleIsBrokenOnce) {
  AddGameFile("data/x.txt", "game x");
  for (const char* name : {"A", "B", "C"}) AddModFile(name, std::string("data/") + name, name);
  ASSERT_EQ(InitHandler(), 3);
  for (const char* name : {"A", "B", "C"}) ASSERT_EQ(handler.ModInstall(name), 0);
  std::string ini = ModsIniText();
  const std::string section = "[DEPENDANCIES]\r\n";
  if (ini.find(section) == std::string::npos) ini += section;
  ini.insert(ini.find(section) + section.size(), "A=\"B\"\r\nB=\"C\"\r\nC=\"A\"\r\n");
  tmp.Write("game/MODS/JSGME.INI", ini);
  handler.ScanSource();
  EXPECT_TRUE(LogHas("Dependency dropped: C on A, a cycle"));
  EXPECT_EQ(Mod("A").Deps, "\"B\"");
  EXPECT_EQ(Mod("B").Deps, "\"C\"");
  EXPECT_EQ(Mod("C").Deps, "");
  EXPECT_EQ(handler.ModRemoveAll(), 3);
  EXPECT_EQ(GameText("data/x.txt"), "game x");
}

}  // namespace
