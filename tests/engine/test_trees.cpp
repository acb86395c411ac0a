// Making a mod's folder tree in a target folder and cleaning empty folders away again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/listing.h"
#include "fixtures/game_fixture.h"

namespace {

class TreesTest : public GameFixture {
 protected:
  void SetUp() override {
    AddModFile("Tex", "data/tex/rock.dds", "r");
    AddModFile("Tex", "data/tex/sub/leaf.dds", "l");
    AddGameFile("data/base.cfg", "b");
    ASSERT_EQ(InitHandler(), 1);
    handler.ModIndex = handler.FindMod("Tex");
    ListDirs(modsDir + Native("Tex/"), true, false, dirs, DocFolder);
  }
  TExtFileInfoArr dirs;
};

TEST_F(TreesTest, MakeTreeLogsOnlyTheFoldersItCreates) {
  handler.MakeTree(gameDir, dirs, true);
  EXPECT_EQ(log, (std::vector<std::string>{"Dir Create: " + gameDir + Native("data/tex"),
                                           "Dir Create: " + gameDir + Native("data/tex/sub")}));
  EXPECT_EQ(Mod("Tex").InstLog,
            (TStringList{Native("NEWFLDR|data/tex"), Native("NEWFLDR|data/tex/sub")}));
  EXPECT_TRUE(tmp.IsDir("game/data/tex/sub"));

  // A second run finds everything in place.
  log.clear();
  handler.MakeTree(gameDir, dirs, true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Mod("Tex").InstLog.size(), 2u);
}

TEST_F(TreesTest, MakeTreeSilentlyAndWhereAFileBlocksTheFolder) {
  handler.MakeTree(handler.BackupPath, dirs, false);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Mod("Tex").InstLog.empty());
  EXPECT_TRUE(tmp.IsDir("game/MODS/!BACKUP/data/tex/sub"));

  // A game file where the mod wants a folder is not the mod's: nothing may claim it.
  AddGameFile("data/tex", "a file");
  handler.MakeTree(gameDir, dirs, true);
  EXPECT_TRUE(Mod("Tex").InstLog.empty());
  EXPECT_EQ(GameText("data/tex"), "a file");
}

TEST_F(TreesTest, CleanDirTreeRemovesEmptyFoldersDeepestFirst) {
  tmp.MakeDir("game/a/b/c");
  tmp.MakeDir("game/keep/empty");
  AddGameFile("keep/file.txt", "x");
  tmp.MakeDir("game/hid/.hidden");  // holds a hidden entry: not empty
  handler.CleanDirTree(gameDir, true);

  for (const char* gone : {"game/a", "game/keep/empty"}) EXPECT_FALSE(tmp.Exists(gone)) << gone;
  for (const char* kept : {"game/keep/file.txt", "game/hid/.hidden", "game/data/base.cfg"}) {
    EXPECT_TRUE(tmp.Exists(kept)) << kept;
  }
  EXPECT_TRUE(tmp.Exists("game"));
  // Children go before their parents.
  const auto at = [this](const std::string& rel) {
    return std::find(log.begin(), log.end(), "Dir Delete: " + gameDir + Native(rel)) - log.begin();
  };
  EXPECT_LT(at("a/b/c"), at("a/b"));
  EXPECT_LT(at("a/b"), at("a"));
  EXPECT_EQ(log.size(), 4u);

  tmp.MakeDir("game/quiet/x");
  log.clear();
  handler.CleanDirTree(gameDir, false);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(tmp.Exists("game/quiet"));
}

}  // namespace
