// Deactivating mods: the install log replayed backwards, every game file restored byte
// for byte, created folders removed, lines no pass knows kept, unsafe lines never used.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/mods_handler.h"
#include "mod_fixture.h"

namespace {

using Deactivation = ModFixture;
using Strings = std::vector<std::string>;

// Adds a three-mod stack and one check of the full restore; original and originalTree are taken
// after InitHandler and before the first activation, so they hold the game with no mod applied.
class Stacked : public Deactivation {
 protected:
  // Three mods over one game, each replacing data/x.txt and the mods before it; B also
  // removes data/old.cfg and C adds folders.
  void ActivateThree() {
    AddGameFile("data/x.txt", "game x");
    AddGameFile("data/old.cfg", "game old");
    AddGameFile("data/keep.txt", "game keep");
    AddGameFile("top.txt", "game top");
    AddModFile("A", "data/x.txt", "A x");
    AddModFile("A", "top.txt", "A top");
    AddModFile("B", "data/x.txt", "B x");
    AddModFile("B", "data/old.cfg-remove", "");
    AddModFile("C", "data/x.txt", "C x");
    AddModFile("C", "top.txt", "C top");
    AddModFile("C", "data/new/deep/c.txt", "C new");
    ASSERT_EQ(InitHandler(), 3);
    original = GameFiles();
    originalTree = GameTree();
    // Two answers for the conflict questions: A lies only over the game, while B and C each
    // replace files of mods activated before them.
    prompts.confirms = {true, true};
    for (const char* name : {"A", "B", "C"}) ASSERT_EQ(handler.ModInstall(name), 0);
  }

  // Beyond file contents, the game's folder tree must match too, so the folders C created must be
  // gone; no backup, install log or settings line may remain.
  void ExpectAllRestored() {
    EXPECT_EQ(GameFiles(), original);
    EXPECT_EQ(GameTree(), originalTree);
    EXPECT_EQ(BackupTree(), Strings{});
    EXPECT_EQ(tmp.Tree("game/MODS/!INSTLOGS"), Strings{});
    // Settings keep both section headers, each followed by an empty line, even with no mod listed.
    EXPECT_EQ(ModsIniText(), "[MODS]\r\n\r\n[DEPENDANCIES]\r\n\r\n");
    for (const char* name : {"A", "B", "C"}) EXPECT_FALSE(Mod(name).Active()) << name;
  }

  Strings original;
  Strings originalTree;
};

// Each removal of the latest mod brings back the state just before it: data/x.txt goes from C x to
// B x to A x, while top.txt falls straight from C top to A top because B never touched it.
TEST_F(Stacked, OneByOneRestoresEachEarlierState) {
  ActivateThree();
  EXPECT_EQ(handler.ModRemove("C"), 0);
  EXPECT_EQ(GameText("data/x.txt"), "B x");
  EXPECT_EQ(GameText("top.txt"), "A top");
  EXPECT_FALSE(GameHas("data/new"));
  EXPECT_EQ(handler.ModRemove("B"), 0);
  EXPECT_EQ(GameText("data/x.txt"), "A x");
  EXPECT_EQ(GameText("data/old.cfg"), "game old");
  EXPECT_EQ(handler.ModRemove("A"), 0);
  ExpectAllRestored();
}

TEST_F(Stacked, RemoveAllGoesLatestFirst) {
  ActivateThree();
  // A rescan stands in for a later session, so the order of deactivation must come from what is
  // stored on disk, not from this handler's memory of the installs.
  handler.ScanSource();  // the next session
  log.clear();

  EXPECT_EQ(handler.ModRemoveAll(), 3);
  EXPECT_EQ(handler.LastNowUTC, 0u);
  Strings order;
  // rfind with position 0 is a prefix test, so only the lines starting with "Deactivating: " are
  // kept, in the order they were logged.
  for (const std::string& line : log) {
    if (line.rfind("Deactivating: ", 0) == 0) order.push_back(line);
  }
  EXPECT_EQ(order, (Strings{"Deactivating: C", "Deactivating: B", "Deactivating: A"}));
  ExpectAllRestored();
}

TEST_F(Deactivation, InactiveModIsLeftAlone) {
  AddModFile("A", "a.txt", "a");
  AddGameFile("a.txt", "game");
  ASSERT_EQ(InitHandler(), 1);
  // Removing a mod that is not active returns 0, changes no game file and writes nothing to the
  // log.
  EXPECT_EQ(handler.ModRemove("A"), 0);
  EXPECT_EQ(GameText("a.txt"), "game");
  EXPECT_TRUE(log.empty());
}

TEST_F(Deactivation, FoldersThatStillHoldFilesStay) {
  tmp.MakeDir("game/data");
  AddModFile("M", "data/new/sub/m.txt", "m");
  ASSERT_EQ(InitHandler(), 1);
  handler.ModInstall("M");
  // Added after activation, inside folders the mod created, so neither folder can be removed.
  AddGameFile("data/new/sub/saved.dat", "written by the game");
  log.clear();

  EXPECT_EQ(handler.ModRemove("M"), 0);
  // Both failures are logged, the inner folder first, yet the install log is still deleted.
  EXPECT_TRUE(LogHas("FAILED DELETE DIR, NOT EMPTY:" + gameDir + Native("data/new/sub")));
  EXPECT_TRUE(LogHas("FAILED DELETE DIR, NOT EMPTY:" + gameDir + Native("data/new")));
  EXPECT_EQ(GameFiles(), Strings{"data/new/sub/saved.dat=written by the game"});
  EXPECT_EQ(InstallLogText("M"), "");
  EXPECT_FALSE(tmp.Exists("game/MODS/!INSTLOGS/M install.log"));
}

// The user put a file where the mod had made a folder: it is not an empty folder.
TEST_F(Deactivation, FileInPlaceOfACreatedFolderStays) {
  tmp.MakeDir("game/data");
  AddModFile("M", "data/new/m.txt", "m");
  ASSERT_EQ(InitHandler(), 1);
  handler.ModInstall("M");
  // The folder the mod made is swapped for a plain file of the same name.
  std::filesystem::remove_all(tmp / "game/data/new");
  AddGameFile("data/new", "the user's file");
  log.clear();

  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameText("data/new"), "the user's file");
  EXPECT_TRUE(LogHas("FAILED DELETE DIR, NOT EMPTY:" + gameDir + Native("data/new")));
}

TEST_F(Deactivation, MissingLogOnlyClearsTheStamp) {
  AddGameFile("a.txt", "game");
  AddModFile("M", "a.txt", "mod");
  // A stamp for M with no install log behind it: removal drops only M's line, keeps Other=5 and
  // leaves a.txt as it is.
  WriteModsIni("[MODS]\r\nM=1500000000\r\nOther=5\r\n");
  ASSERT_EQ(InitHandler(), 1);

  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameText("a.txt"), "game");
  EXPECT_EQ(ModsIniText(), "[MODS]\r\nOther=5\r\n\r\n");
}

TEST_F(Deactivation, UnknownLinesSurviveInTheLog) {
  AddModFile("M", "a.txt", "mod");
  ASSERT_EQ(InitHandler(), 1);
  handler.ModInstall("M");
  // The hand-written log mixes a line no pass knows (kept), an OLDFLDR line and a file line; both
  // of the last two are used up by the removal.
  tmp.Write("game/MODS/!INSTLOGS/M install.log", "FUTURE|x\\y\r\nOLDFLDR|old\r\na.txt\r\n");
  handler.ScanSource();

  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(InstallLogText("M"), "FUTURE|x\\y\r\n");
  EXPECT_FALSE(Mod("M").Active());
  EXPECT_FALSE(GameHas("a.txt"));
}

TEST_F(Deactivation, BackupWhosePlaceIsTakenStaysInTheBackupFolder) {
  AddGameFile("data/old.cfg", "game old");
  AddModFile("M", "data/old.cfg-remove", "");
  ASSERT_EQ(InitHandler(), 1);
  handler.ModInstall("M");
  // The file M had removed comes back from the user; the backup data/old.cfg.M is not moved over
  // it and is named in the log instead.
  AddGameFile("data/old.cfg", "the user's new file");

  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameText("data/old.cfg"), "the user's new file");
  EXPECT_EQ(BackupFiles(), Strings{"data/old.cfg.M=game old"});
  EXPECT_TRUE(LogHas("Backup left in place: " + modsDir + Native("!BACKUP/data/old.cfg.M")));
}

// Lines that would reach outside the game folder or the mod folder are reported once,
// kept, and never acted on.
TEST_F(Deactivation, UnsafeLinesAreKeptAndNeverUsed) {
  // Targets an unsafe line could reach: a file beside the game folder and a backup whose name a
  // REMFILE line could resolve to.
  tmp.Write("outside.txt", "outside");
  tmp.Write("game/MODS/!BACKUP/outside.txt.M", "must not move");
  AddGameFile("a.txt", "mod a");
  AddModFile("M", "a.txt", "mod a");
  AddModFile("Other", "o.txt", "other mod");
  const Strings unsafe = {
      "..\\outside.txt", "\\etc\\hostname", "C:\\Windows\\x.dll", "REMFILE|..\\outside.txt",
      "NEWFLDR|..",      "DELFLDR|..",      "DELFLDR|",           "DELFLDR|..\\Other",
      "OLDFLDR|\\abs"};
  std::string text;
  for (const std::string& line : unsafe) text += line + "\r\n";
  tmp.Write("game/MODS/!INSTLOGS/M install.log", text + "a.txt\r\n");
  // The stamp alone makes M active without ModInstall, so the handcrafted log is the one replayed.
  WriteModsIni("[MODS]\r\nM=1500000000\r\n");
  ASSERT_EQ(InitHandler(), 2);

  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(tmp.Read("outside.txt"), "outside");
  EXPECT_EQ(tmp.Read("game/MODS/!BACKUP/outside.txt.M"), "must not move");
  EXPECT_EQ(ModText("Other", "o.txt"), "other mod");
  EXPECT_TRUE(tmp.IsDir("game/MODS/M"));
  EXPECT_FALSE(GameHas("a.txt"));
  // The log ends holding exactly the unsafe lines; only the valid a.txt line after them was acted
  // on.
  EXPECT_EQ(InstallLogText("M"), text);
  for (const std::string& line : unsafe) {
    std::string native = line;  // the log holds paths with the native delimiter in memory
    for (char& c : native) c = c == '\\' ? '/' : c;
    // A count of one shows each line is reported once, not once per pass.
    EXPECT_EQ(LogCount("Unsafe install log line kept: " + native), 1) << line;
  }
}

}  // namespace
