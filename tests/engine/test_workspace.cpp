// Binding the handler to a game folder and its mods folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log_ops.h"
#include "fixtures/game_fixture.h"
#include "support/file_utils.h"
#include "support/os.h"

namespace {

using WorkspaceTest = GameFixture;

bool IsHidden(const std::string& path) {
  FileStat stat;
  return Os().Stat(path, stat).ok() && (stat.attribs & FileAttr::Hidden) != 0;
}

TEST_F(WorkspaceTest, DefaultModsFolderAndItsOwnFolders) {
  AddModFile("One", "a.txt", "x");
  ASSERT_EQ(InitHandler(), 1);
  EXPECT_EQ(handler.RootPath, gameDir);
  EXPECT_EQ(handler.ActivePath, gameDir);
  EXPECT_EQ(handler.SourceRoot, modsDir);
  EXPECT_EQ(handler.BackupPath, modsDir + Native("!BACKUP/"));
  EXPECT_EQ(handler.ModsLogPath, modsDir + Native("!INSTLOGS/"));
  EXPECT_EQ(ModsIniFile, modsDir + "JSGME.INI");
  // The default is not written into the game folder's settings.
  EXPECT_TRUE(tmp.Exists("game/JSGME.INI"));
  EXPECT_EQ(GameText("JSGME.INI").find("MODS"), std::string::npos);
  EXPECT_TRUE(IsHidden(modsDir + "!BACKUP"));
  EXPECT_TRUE(IsHidden(modsDir + "!INSTLOGS"));
  EXPECT_TRUE(handler.HardLinksAvail);
  EXPECT_EQ(handler.AllMods.size(), 1u);
  // The hard-link probe cleans up after itself.
  EXPECT_EQ(tmp.Tree("game"),
            (std::vector<std::string>{"JSGME.INI", "MODS/", "MODS/!BACKUP/", "MODS/!INSTLOGS/",
                                      "MODS/JSGME.INI", "MODS/One/", "MODS/One/a.txt"}));
}

TEST_F(WorkspaceTest, NamedModsFolders) {
  tmp.Write("game/Other/ModA/x.txt", "x");
  tmp.Write("elsewhere/ModB/y.txt", "y");
  tmp.Write("elsewhere/ModC/z.txt", "z");
  struct Case {
    std::string mPath;
    std::string sourceRoot;
    int32_t mods;
  } cases[] = {
      {"Other", gameDir + Native("Other/"), 1},
      {tmp / "elsewhere", tmp / "elsewhere/", 2},
      {"Missing", gameDir + Native("Missing/"), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(handler.Init(gameDir, c.mPath), c.mods) << c.mPath;
    EXPECT_EQ(handler.SourceRoot, c.sourceRoot);
    EXPECT_NE(GameText("JSGME.INI").find("Name=" + c.mPath + "\r\n"), std::string::npos)
        << GameText("JSGME.INI");
  }
  // A missing mods folder changes nothing there, and the records of the last scan stay.
  EXPECT_FALSE(tmp.Exists("game/Missing"));
  EXPECT_EQ(handler.AllMods.size(), 2u);

  // With no name given, the stored one is used.
  EXPECT_EQ(handler.Init(gameDir, ""), -1);
  tmp.MakeDir("game/Missing");
  EXPECT_EQ(handler.Init(gameDir, ""), 0);
  EXPECT_EQ(handler.SourceRoot, gameDir + Native("Missing/"));
}

TEST_F(WorkspaceTest, GameFolderWithoutTrailingDelimiter) {
  AddModFile("One", "a.txt", "x");
  const std::string bare = gameDir.substr(0, gameDir.size() - 1);
  EXPECT_EQ(handler.Init(bare, ""), 1);
  EXPECT_EQ(handler.RootPath, bare);
  EXPECT_EQ(handler.SourceRoot, modsDir);
}

TEST_F(WorkspaceTest, ExistingFoldersAreLeftAsTheyAre) {
  tmp.MakeDir("game/MODS/!BACKUP");
  EXPECT_EQ(InitHandler(), 0);
  EXPECT_FALSE(IsHidden(modsDir + "!BACKUP"));
  EXPECT_TRUE(IsHidden(modsDir + "!INSTLOGS"));
}

// Two games bound at once, their operations interleaved: each handler works on its own
// folders and settings, and making the second leaves the front end's log sink alone.
TEST_F(WorkspaceTest, TwoGamesSideBySide) {
  AddGameFile("data/a.txt", "game a");
  AddModFile("One", "data/a.txt", "one");
  tmp.Write("other/MODS/Two/data/b.txt", "two");
  tmp.Write("other/MODS/JSGME.INI", "[ZEPH OPTIONS]\r\nDoc Folder=docs\r\n");
  ASSERT_EQ(InitHandler(), 1);

  TModsHandler other;
  EXPECT_TRUE(static_cast<bool>(LogProc));
  ASSERT_EQ(other.Init(tmp / "other/", ""), 1);
  EXPECT_EQ(handler.DocFolderName, "documentation");
  EXPECT_EQ(other.DocFolderName, "docs");

  ASSERT_EQ(handler.ModInstall("One"), 0);
  ASSERT_EQ(other.ModInstall("Two"), 0);
  ASSERT_EQ(handler.GroupSave("Mine"), 0);
  EXPECT_EQ(GameText("data/a.txt"), "one");
  EXPECT_EQ(tmp.Read("other/data/b.txt"), "two");
  EXPECT_NE(ModsIniText().find("One="), std::string::npos);
  EXPECT_EQ(ModsIniText().find("Two="), std::string::npos);
  EXPECT_NE(ModsIniText().find("Mine=\"One\""), std::string::npos);
  EXPECT_NE(tmp.Read("other/MODS/JSGME.INI").find("Two="), std::string::npos);
  EXPECT_EQ(tmp.Read("other/MODS/JSGME.INI").find("Mine="), std::string::npos);

  ASSERT_EQ(handler.ModRemoveAll(), 1);
  ASSERT_EQ(other.ModRemoveAll(), 1);
  EXPECT_EQ(GameText("data/a.txt"), "game a");
  EXPECT_FALSE(tmp.Exists("other/data/b.txt"));
  // Both handlers' lines reach the one sink.
  const auto logged = [this](const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  EXPECT_TRUE(logged(Native("One/data/a.txt")));
  EXPECT_TRUE(logged(Native("Two/data/b.txt")));
}

}  // namespace
