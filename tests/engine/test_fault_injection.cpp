// Faults injected through the OS layer at every disk change of an activation, a
// deactivation and an update: no game file is ever lost, a failed activation is undone,
// and a failed deactivation leaves a log of exactly what is still in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine/mods_handler.h"
#include "fixtures/faulty_os.h"
#include "mod_fixture.h"
#include "support/errors.h"
#include "support/paths.h"
#include "support/text_codec.h"

namespace {

using Strings = std::vector<std::string>;

class Faults : public ModFixture {
 protected:
  // M replaces two game files, removes one, adds a folder tree and a new file.
  void Lay(uint32_t flags) {
    AddGameFile("data/x.txt", "game x");
    AddGameFile("data/y.txt", "game y");
    AddGameFile("data/old.cfg", "game old");
    AddGameFile("top.txt", "game top");
    AddModFile("M", "data/x.txt", "mod x");
    AddModFile("M", "data/y.txt", "mod y");
    AddModFile("M", "data/old.cfg-remove", "");
    AddModFile("M", "data/new/sub/n.txt", "mod n");
    AddModFile("M", "top.txt", "mod top");
    WriteModsIni("[ZEPH SETTINGS]\r\nM=" + std::to_string(flags) + "\r\n");
    ASSERT_EQ(InitHandler(), 1);
    original = GameFiles();
    originalTree = GameTree();
    iniBefore = ModsIniText();
  }

  void ExpectOriginal(const std::string& when) {
    EXPECT_EQ(GameFiles(), original) << when;
    EXPECT_EQ(BackupFiles(), Strings{}) << when;
  }

  // Right after an activation every plain line of the log names a game file that holds
  // the mod's content: the log claims nothing the mod did not place.
  void ExpectLogMatchesGame(const std::string& when) {
    for (const std::string& line : SplitLines(InstallLogText("M"))) {
      std::string path;
      if (ClassifyLogLine(line, path) != LogLineKind::Plain) continue;
      path = ToNativeDelims(path);
      EXPECT_EQ(GameText(path), ModText("M", path)) << when << ": " << line;
    }
  }

  // After a deactivation stopped part-way the log lists exactly what is still to undo:
  // each line has a file or a backup to act on, and every game file it no longer lists
  // is the game's own again, so that the next deactivation cannot delete it.
  void ExpectLogListsWhatRemains(const std::string& when) {
    std::set<std::string> listed;
    for (const std::string& line : SplitLines(InstallLogText("M"))) {
      std::string path;
      const LogLineKind kind = ClassifyLogLine(line, path);
      path = ToNativeDelims(path);
      const bool backup = tmp.Exists("game/MODS/!BACKUP/" + path + ".M");
      if (kind == LogLineKind::Plain) {
        EXPECT_TRUE(GameHas(path) || backup) << when << ": " << line;
        listed.insert(Slashed(path));
      } else if (kind == LogLineKind::RemFile) {
        EXPECT_TRUE(backup) << when << ": " << line;
        listed.insert(Slashed(path));
      }
    }
    for (const std::string& entry : original) {
      const std::string path = entry.substr(0, entry.find('='));
      if (listed.count(path) == 0) {
        EXPECT_EQ(path + "=" + GameText(path), entry) << when;
      }
    }
  }

  Strings original;
  Strings originalTree;
  std::string iniBefore;
};

TEST_F(Faults, LeftoverBackupStopsTheActivationAndUndoesIt) {
  Lay(0);
  tmp.Write("game/MODS/!BACKUP/data/x.txt.M", "left over");

  try {
    handler.ModInstall("M");
    FAIL() << "no error";
  } catch (const EFileError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(gameDir + Native("data/x.txt")), std::string::npos) << message;
    EXPECT_NE(message.find(modsDir + Native("!BACKUP/data/x.txt.M")), std::string::npos) << message;
  }
  EXPECT_EQ(GameFiles(), original);
  EXPECT_EQ(GameTree(), originalTree);
  EXPECT_EQ(BackupFiles(), Strings{"data/x.txt.M=left over"});
  EXPECT_FALSE(Mod("M").Active());
  EXPECT_FALSE(tmp.Exists("game/MODS/!INSTLOGS/M install.log"));
  EXPECT_EQ(ModsIniText(), iniBefore);
}

struct FaultCase {
  const char* name;
  uint32_t flags;
  int error;
};

class EveryCall : public Faults, public ::testing::WithParamInterface<FaultCase> {
 protected:
  int CountChangingCalls(const std::function<void()>& operation) {
    FaultyOs counter;
    ScopedOs scope(counter);
    operation();
    return counter.changingCalls();
  }
};

TEST_P(EveryCall, FailedActivationIsUndone) {
  Lay(GetParam().flags);
  const int calls = CountChangingCalls([&] { ASSERT_EQ(handler.ModInstall("M"), 0); });
  ASSERT_EQ(handler.ModRemove("M"), 0);
  ASSERT_GT(calls, 10);
  iniBefore = ModsIniText();

  for (int n = 1; n <= calls; ++n) {
    const std::string when = "fault at call " + std::to_string(n);
    bool failed = false;
    {
      FaultyOs os;
      ScopedOs scope(os);
      os.FailNthCall(n, GetParam().error);
      try {
        handler.ModInstall("M");
      } catch (const EFileError&) {
        failed = true;
      }
    }
    // The next command finishes first what an error left half done (an undo that failed
    // as well, a journal that could not be removed).
    handler.Recover();
    if (failed) {
      ExpectOriginal(when);
      EXPECT_EQ(GameTree(), originalTree) << when;
      EXPECT_FALSE(Mod("M").Active()) << when;
      EXPECT_EQ(InstallLogText("M"), "") << when;
      EXPECT_EQ(ModsIniText(), iniBefore) << when;
    } else {
      // A fault the activation could live with (a file time, an empty folder left over).
      EXPECT_TRUE(Mod("M").Active()) << when;
      ExpectLogMatchesGame(when);
      EXPECT_EQ(handler.ModRemove("M"), 0) << when;
      ExpectOriginal(when);
    }
  }
}

TEST_P(EveryCall, FailedDeactivationKeepsAnHonestLog) {
  Lay(GetParam().flags);
  ASSERT_EQ(handler.ModInstall("M"), 0);
  // Edited in the game: with update flags the edit moves into the mod first. Without them
  // the edited file would not be the mod's any more, and would stay.
  const bool carried = (GetParam().flags & ModFlag::UpdateChanged) != 0;
  if (carried) tmp.Write("game/data/y.txt", "edited y");
  const int calls = CountChangingCalls([&] { ASSERT_EQ(handler.ModRemove("M"), 0); });
  ASSERT_GT(calls, 5);
  const std::string editedY = ModText("M", "data/y.txt");

  for (int n = 1; n <= calls; ++n) {
    const std::string when = "fault at call " + std::to_string(n);
    tmp.Write("game/MODS/M/data/y.txt", "mod y");
    ASSERT_EQ(handler.ModInstall("M"), 0) << when;
    if (carried) tmp.Write("game/data/y.txt", "edited y");
    bool failed = false;
    {
      FaultyOs os;
      ScopedOs scope(os);
      os.FailNthCall(n, GetParam().error);
      try {
        handler.ModRemove("M");
      } catch (const EFileError&) {
        failed = true;
      }
    }
    if (failed) {
      ExpectLogListsWhatRemains(when);
      // The next session works from what is on disk: it finishes the deactivation.
      handler.ScanSource();
      EXPECT_TRUE(Mod("M").Active()) << when;
      handler.Recover();
      // A fault before the deactivation's journal was written left nothing to finish.
      if (Mod("M").Active()) {
        EXPECT_EQ(handler.ModRemove("M"), 0) << when;
      }
    }
    ExpectOriginal(when);
    EXPECT_FALSE(Mod("M").Active()) << when;
    EXPECT_EQ(ModText("M", "data/y.txt"), editedY) << when;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, EveryCall,
                         ::testing::Values(FaultCase{"DiskFull", 0, ENOSPC},
                                           FaultCase{"AccessDenied", 0, EACCES},
                                           FaultCase{"UpdateChangedDiskFull", 0x02, ENOSPC},
                                           FaultCase{"HardLinksIoError", 0x42, EIO}),
                         [](const auto& p) { return std::string(p.param.name); });

// An adopted file whose copy into the mod fails is not the mod's: the log saved with the
// error does not list it, so deactivation leaves it in the game folder.
TEST_F(Faults, FailedAdoptionLeavesTheGameFileAlone) {
  Lay(0x20 | 0x02);
  ASSERT_EQ(handler.ModInstall("M"), 0);
  AddGameFile("data/made by game.sav", "progress");

  {
    FaultyOs os;
    ScopedOs scope(os);
    os.FailPath("made by game", ENOSPC);
    EXPECT_THROW(handler.ModUpdate("M"), EFileError);
  }
  EXPECT_EQ(InstallLogText("M").find("made by game"), std::string::npos);
  ExpectLogMatchesGame("after the failed update");

  handler.ScanSource();
  EXPECT_EQ(handler.ModRemove("M"), 0);
  // Deactivation adopts it again, this time with success ("Add All Files").
  EXPECT_EQ(ModText("M", "data/made by game.sav"), "progress");
  ExpectOriginal("after deactivation");
}

// A copy into the mod that fails during an update keeps the log as it was: nothing of the
// game folder has changed, and a later deactivation still restores everything.
TEST_F(Faults, FailedUpdateKeepsTheLog) {
  Lay(0x02);
  ASSERT_EQ(handler.ModInstall("M"), 0);
  const std::string logBefore = InstallLogText("M");
  tmp.Write("game/data/x.txt", "edited x");

  {
    FaultyOs os;
    ScopedOs scope(os);
    os.FailMethod("CopyContents", EIO);
    EXPECT_THROW(handler.ModUpdate("M"), EFileError);
  }
  EXPECT_EQ(InstallLogText("M"), logBefore);
  handler.ScanSource();
  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(ModText("M", "data/x.txt"), "edited x");
  ExpectOriginal("after deactivation");
}

}  // namespace
