// Binding the handler to a game folder and its mods folder.
#include <gtest/gtest.h>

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
  EXPECT_EQ(handler.BackupPath, modsDir + "!BACKUP/");
  EXPECT_EQ(handler.ModsLogPath, modsDir + "!INSTLOGS/");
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
      {"Other", gameDir + "Other/", 1},
      {tmp / "elsewhere", tmp / "elsewhere/", 2},
      {"Missing", gameDir + "Missing/", -1},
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
  EXPECT_EQ(handler.SourceRoot, gameDir + "Missing/");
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

TEST_F(WorkspaceTest, ConstructorClearsTheSink) {
  TModsHandler another;
  EXPECT_FALSE(static_cast<bool>(LogProc));
}

}  // namespace
