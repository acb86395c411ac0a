// Mods and game folders that would make a careless manager lose files: names that differ
// only in letter case, links, names with a bar, special files, game files that are not
// the mod's any more. Nothing outside the game and mods folders is touched, and every
// original comes back under its own name.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "engine/mods_handler.h"
#include "mod_fixture.h"
#include "support/errors.h"

namespace {

namespace fs = std::filesystem;
using Hostile = ModFixture;
using Strings = std::vector<std::string>;

struct CaseTwin {
  const char* name;
  const char* ini;   // the mods settings file
  const char* kept;  // the folder taken for the mod
  const char* skipped;
};

class CaseTwins : public ModFixture, public ::testing::WithParamInterface<CaseTwin> {};

// "ModA" and "moda" are one folder on Windows and one key in the settings: only one is a
// mod, the one the settings name exactly if any.
TEST_P(CaseTwins, OnlyOneOfTwoFoldersIsAMod) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows folder cannot hold two names that differ only in case";
#endif
  AddGameFile("data/x.txt", "game x");
  AddModFile("ModA", "data/x.txt", "ModA x");
  AddModFile("moda", "data/x.txt", "moda x");
  WriteModsIni(GetParam().ini);
  ASSERT_EQ(InitHandler(), 1);
  EXPECT_GE(handler.FindMod(GetParam().kept), 0);
  EXPECT_EQ(handler.FindMod(GetParam().skipped), -1);
  EXPECT_TRUE(LogHas("Skipped, same name as another mod but for letter case: " + modsDir +
                     GetParam().skipped));
}

INSTANTIATE_TEST_SUITE_P(Scan, CaseTwins,
                         ::testing::Values(CaseTwin{"NoSettings", "", "ModA", "moda"},
                                           CaseTwin{"SettingsNameTheSecond",
                                                    "[MODS]\r\nmoda=1700000000\r\n\r\n", "moda",
                                                    "ModA"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Hostile, ActivatingTheTwinOfAnActiveModChangesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows folder cannot hold two names that differ only in case";
#endif
  AddGameFile("data/x.txt", "game x");
  AddModFile("ModA", "data/x.txt", "ModA x");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(handler.ModInstall("ModA"), 0);
  AddModFile("moda", "data/x.txt", "moda x");
  ASSERT_EQ(handler.ScanSource(), 1);
  EXPECT_EQ(handler.ModInstall("moda"), 0);
  EXPECT_EQ(GameText("data/x.txt"), "ModA x");
  EXPECT_EQ(handler.ModRemoveAll(), 1);
  EXPECT_EQ(GameText("data/x.txt"), "game x");
  EXPECT_EQ(BackupFiles(), Strings{});
}

TEST_F(Hostile, RestoredOriginalKeepsItsOwnSpelling) {
  AddGameFile("data/textures/rock.dds", "game rock");
  AddModFile("M", "Data/Textures/Rock.DDS", "mod rock");
  ASSERT_EQ(InitHandler(), 1);
  const Strings tree = GameTree();
  ASSERT_EQ(handler.ModInstall("M"), 0);
  EXPECT_EQ(GameText("data/textures/Rock.DDS"), "mod rock");
  ASSERT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameTree(), tree);
  EXPECT_EQ(GameText("data/textures/rock.dds"), "game rock");
}

// A link inside the game folder leads out of it: no line of a log acts through it, and
// activation places nothing through it.
TEST_F(Hostile, NothingIsDoneThroughALinkInTheGameFolder) {
  SKIP_WITHOUT_SYMLINKS();
  tmp.Write("outside/victim.txt", "not the game's");
  AddGameFile("data/keep.txt", "game keep");
  fs::create_directory_symlink(tmp / "outside", gameDir + Native("data/linked"));
  AddModFile("M", "data/linked/victim.txt", "mod victim");
  AddModFile("M", "data/linked/new.txt", "mod new");
  AddModFile("M", "data/own.txt", "mod own");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(handler.ModInstall("M"), 0);
  EXPECT_EQ(tmp.Read("outside/victim.txt"), "not the game's");
  EXPECT_FALSE(tmp.Exists("outside/new.txt"));
  EXPECT_TRUE(
      LogHas("Skipped, a game folder on its way is a link: " + gameDir + Native("data/linked/victim.txt")));
  EXPECT_EQ(GameText("data/own.txt"), "mod own");

  // A hand-made log that names the file behind the link.
  tmp.Write("game/MODS/!INSTLOGS/M install.log", "data\\own.txt\r\ndata\\linked\\victim.txt\r\n");
  handler.ScanSource();
  ASSERT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(tmp.Read("outside/victim.txt"), "not the game's");
  EXPECT_TRUE(LogHas("Unsafe install log line kept: data/linked/victim.txt"));
  EXPECT_FALSE(GameHas("data/own.txt"));
}

// A folder of the mod or of the backups swapped for a link after the activation: no line
// of the log acts through it, so nothing behind the link is moved or compared.
struct SwappedFolder {
  const char* name;
  const char* folder;  // below the game folder
  const char* behind;  // the file the link leads to
};

class LinkedAway : public Hostile, public ::testing::WithParamInterface<SwappedFolder> {};

TEST_P(LinkedAway, NoLineActsThroughIt) {
  SKIP_WITHOUT_SYMLINKS();
  const SwappedFolder& c = GetParam();
  AddGameFile("data/sub/x.txt", "game x");
  AddModFile("M", "data/sub/x.txt", "mod x");
  AddModFile("M", "data/own.txt", "mod own");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(handler.ModInstall("M"), 0);

  tmp.Write(std::string("outside/") + c.behind, "not Korvane's");
  fs::remove_all(tmp / ("game/" + std::string(c.folder)));
  fs::create_directory_symlink(tmp / "outside", tmp / ("game/" + std::string(c.folder)));
  handler.ScanSource();
  handler.ModRemove("M");
  EXPECT_TRUE(LogHas("Unsafe install log line kept: data/sub/x.txt")) << c.name;
  EXPECT_EQ(tmp.Read(std::string("outside/") + c.behind), "not Korvane's") << c.name;
  EXPECT_EQ(GameText("data/sub/x.txt"), "mod x") << c.name;
  EXPECT_FALSE(GameHas("data/own.txt")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Hostile, LinkedAway,
                         ::testing::Values(SwappedFolder{"ModFolder", "MODS/M/data/sub", "x.txt"},
                                           SwappedFolder{"BackupFolder", "MODS/!BACKUP/data/sub",
                                                         "x.txt.M"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A bar in a name would read back from the install log as a tagged line: such files and
// folders are never placed, so the log never holds them.
TEST_F(Hostile, NamesWithABarAreSkipped) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names cannot hold \"|\", so no mod can bring one";
#endif
  AddGameFile("data/keep.txt", "game keep");
  AddModFile("M", "DELFLDR|data", "a file named like a tag");
  AddModFile("M", "data/a|b.txt", "bar");
  AddModFile("M", "odd|dir/x.txt", "in a barred folder");
  AddModFile("M", "data/fine.txt", "fine");
  ASSERT_EQ(InitHandler(), 1);
  const Strings before = GameTree();
  ASSERT_EQ(handler.ModInstall("M"), 0);
  EXPECT_TRUE(LogHas("Skipped, a name holds \"|\": " + modsDir + Native("M/DELFLDR|data")));
  EXPECT_FALSE(GameHas("data/a|b.txt"));
  EXPECT_FALSE(GameHas("odd|dir/x.txt"));
  EXPECT_EQ(InstallLogText("M").find('|'), std::string::npos);
  ASSERT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameTree(), before);
  EXPECT_EQ(ModText("M", "data/fine.txt"), "fine");
  EXPECT_EQ(ModText("M", "data/a|b.txt"), "bar");
}

// Only plain files are copied: a FIFO would block the copy for ever, a device would be
// read until the disk is full. A link is placed as its file only when that is the mod's.
TEST_F(Hostile, SpecialFilesAndLinksLeadingOutAreSkipped) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs, and making symbolic links needs a privilege";
#else
  AddGameFile("data/keep.txt", "game keep");
  AddModFile("M", "data/real.txt", "real");
  tmp.Write("outside/secret.txt", "not the mod's");
  ASSERT_EQ(::mkfifo((modsDir + Native("M/data/pipe")).c_str(), 0644), 0);
  fs::create_symlink(modsDir + Native("M/data/real.txt"), modsDir + Native("M/data/inside.txt"));
  fs::create_symlink(tmp / "outside/secret.txt", modsDir + Native("M/data/outside.txt"));
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(handler.ModInstall("M"), 0);
  EXPECT_TRUE(LogHas("Skipped, not a regular file: " + modsDir + Native("M/data/pipe")));
  EXPECT_TRUE(
      LogHas("Skipped, a link that leads out of the mod: " + modsDir + Native("M/data/outside.txt")));
  EXPECT_FALSE(GameHas("data/pipe"));
  EXPECT_FALSE(GameHas("data/outside.txt"));
  EXPECT_EQ(GameText("data/inside.txt"), "real");
  EXPECT_FALSE(fs::is_symlink(gameDir + Native("data/inside.txt")));
  ASSERT_EQ(handler.ModRemove("M"), 0);
  EXPECT_FALSE(GameHas("data/inside.txt"));
  EXPECT_FALSE(GameHas("data/real.txt"));
#endif
}

// A game file changed after activation is not the file the mod placed: deactivation
// leaves it, keeps the original in the backup folder and says where. Placed by copy or by
// hard link (the file then saved anew in its place, as editors do); the mod's other file,
// in the same folder, goes.
class ReplacedFile : public Hostile, public ::testing::WithParamInterface<bool> {};

TEST_P(ReplacedFile, IsLeftWithItsBackup) {
  const bool links = GetParam();
  AddGameFile("data/x.txt", "game x");
  AddModFile("M", "data/x.txt", "mod x");
  AddModFile("M", "data/y.txt", "mod y");
  if (links) WriteModsIni("[ZEPH SETTINGS]\r\nM=64\r\n");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(handler.ModInstall("M"), 0);
  fs::remove(tmp / "game/data/x.txt");
  tmp.Write("game/data/x.txt", "the user's own edit");
  ASSERT_EQ(handler.ModRemove("M"), 0);
  EXPECT_FALSE(GameHas("data/y.txt"));
  EXPECT_EQ(ModText("M", "data/x.txt"), "mod x");
  EXPECT_EQ(GameText("data/x.txt"), "the user's own edit");
  EXPECT_EQ(BackupFiles(), Strings{"data/x.txt.M=game x"});
  EXPECT_TRUE(LogHas("Left in place, not the file the mod placed: " + gameDir + Native("data/x.txt")));
  EXPECT_TRUE(LogHas("Backup left in place: " + modsDir + Native("!BACKUP/data/x.txt.M")));
}

INSTANTIATE_TEST_SUITE_P(Hostile, ReplacedFile, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Linked" : "Copied"); });

// A backup left behind (by a run of an older program) keeps the game file from going:
// the activation is refused before it changes anything.
TEST_F(Hostile, LeftoverBackupRefusesTheActivationUpFront) {
  AddGameFile("data/x.txt", "game x");
  AddGameFile("data/y.txt", "game y");
  AddModFile("M", "data/x.txt", "mod x");
  AddModFile("M", "data/y.txt", "mod y");
  tmp.Write("game/MODS/!BACKUP/data/y.txt.M", "old backup");
  ASSERT_EQ(InitHandler(), 1);
  const Strings before = GameFiles();
  EXPECT_THROW(handler.ModInstall("M"), EFileError);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(BackupFiles(), Strings{"data/y.txt.M=old backup"});
  EXPECT_FALSE(Mod("M").Active());
}

}  // namespace
