// Progress and Cancel: long work says how far it is, and a cancelled activation is undone
// the way a failed one is; a deactivation stops only between two mods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mods_handler.h"
#include "mod_fixture.h"
#include "support/progress.h"

namespace {

using Strings = std::vector<std::string>;

class Recorder : public Progress {
 public:
  void Report(const std::string& what, int64_t done, int64_t total) override {
    reports.push_back(what + " " + std::to_string(done) + "/" + std::to_string(total));
  }
  bool CancelRequested() override {
    return cancelAfter >= 0 && static_cast<int>(reports.size()) >= cancelAfter;
  }
  Strings reports;
  int cancelAfter = -1;  // reports after which the user presses Cancel; < 0: never
};

class ProgressTest : public ModFixture {
 protected:
  void Lay() {
    AddGameFile("data/x.txt", "game x");
    AddGameFile("data/y.txt", "game y");
    AddModFile("M", "data/x.txt", "mod x");
    AddModFile("M", "data/y.txt", "mod y");
    AddModFile("M", "data/new/z.txt", "mod z");
    AddModFile("N", "n.txt", "mod n");
    ASSERT_EQ(InitHandler(), 2);
    original = GameTree();
  }
  Recorder progress;
  ScopedProgress scope{progress};
  Strings original;
};

TEST_F(ProgressTest, ActivationReportsEveryFile) {
  Lay();
  ASSERT_EQ(handler.ModInstall("M"), 0);
  EXPECT_EQ(progress.reports, (Strings{"Activating M 0/3", "Activating M 1/3", "Activating M 2/3",
                                       "Activating M 3/3"}));
}

TEST_F(ProgressTest, CancelledActivationIsUndone) {
  Lay();
  progress.cancelAfter = 2;
  EXPECT_THROW(handler.ModInstall("M"), ECancelled);
  EXPECT_EQ(GameTree(), original);
  EXPECT_EQ(GameText("data/x.txt"), "game x");
  EXPECT_EQ(BackupFiles(), Strings{});
  EXPECT_FALSE(Mod("M").Active());
  EXPECT_FALSE(tmp.Exists("game/MODS/korvane.journal"));
}

TEST_F(ProgressTest, DeactivatingAllStopsBetweenTwoMods) {
  Lay();
  ASSERT_EQ(handler.ModInstall("M"), 0);
  ASSERT_EQ(handler.ModInstall("N"), 0);
  progress.reports.clear();
  // Cancel as soon as the first mod has begun: it is finished, the next is not begun.
  progress.cancelAfter = 1;
  EXPECT_THROW(handler.ModRemoveAll(), ECancelled);
  EXPECT_FALSE(Mod("N").Active());
  EXPECT_TRUE(Mod("M").Active());
  EXPECT_EQ(GameText("data/x.txt"), "mod x");
  progress.cancelAfter = -1;
  handler.ModRemoveAll();
  EXPECT_EQ(GameTree(), original);
}

}  // namespace
