// Updating active mods: each flag's effect, deactivation carrying edits into the mod,
// update order, and the options dialog with its settings key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/mods_handler.h"
#include "mod_fixture.h"
#include "support/paths.h"
#include "support/text_codec.h"
#include "support/time_utils.h"

namespace {

using Strings = std::vector<std::string>;

// Times in these tests are nanoseconds, so a second is 10^9 of them; OldTime works out to 10^18
// ns, well inside int64_t's range of about 9.2 * 10^18.
constexpr int64_t Second = 1'000'000'000;
constexpr int64_t OldTime = 1'000'000'000 * Second;  // 2001, long before any stamp

// Gives the current UTC time in the same nanosecond unit as OldTime, so WriteNew can stamp an edit
// one hour past the present.
int64_t NowNs() { return DateToNs(NowUTC()); }

// One change a case makes in the game folder after M is active; content is ignored by Remove and
// is nullptr there.
struct Edit {
  // Every mod file is stamped OldTime: WriteOld lands 10 s after it but long before the install,
  // WriteOlderThanMod 10 s before it, and WriteNew an hour past the current time.
  enum Kind { WriteOld, WriteOlderThanMod, WriteNew, Remove } kind;
  const char* rel;
  const char* content;
};

// One row of the flag table: flags become M's value in the settings file, edits run in order after
// activation, and the four lists are the expected outcomes.
struct UpdateCase {
  const char* name;
  uint32_t flags;
  std::vector<Edit> edits;
  Strings modFiles;    // the mod folder afterwards
  // Log lines use backslash delimiters on every platform; each NEWFLDR line is also checked as a
  // real folder in the mod.
  Strings linesAdded;  // install log lines that must be there afterwards
  Strings linesGone;   // install log lines that must be gone
  Strings gameFiles;   // the game folder afterwards
};

// Every test builds mod M over a fresh game folder through ActivateM, or sets up its own mods and
// settings before InitHandler.
class Update : public ModFixture {
 protected:
  // Splits M's install log into lines, so checks match whole lines and never parts of one.
  Strings LogLines(const std::string& mod) {
    Strings lines = SplitLines(InstallLogText(mod));
    return lines;
  }
  static bool Has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Mod M over a game: data/a.txt replaced, data/sub created, a conflict marker, a file at
  // the top level. The game has its own data/g.txt.
  void ActivateM(uint32_t flags) {
    // All files share OldTime so that each Edit kind has a fixed position relative to them; the
    // game's own data/a.txt is the copy the mod replaces.
    AddGameFile("data/a.txt", "game a", OldTime);
    AddGameFile("data/g.txt", "game g", OldTime);
    AddModFile("M", "data/a.txt", "mod a", OldTime);
    AddModFile("M", "data/sub/s.txt", "s", OldTime);
    AddModFile("M", "data/m.conflict", "", OldTime);
    AddModFile("M", "top.txt", "mod top", OldTime);
    // Flags are written in decimal under M's key before the scan reads them; 0x30, for example,
    // becomes "M=48".
    WriteModsIni("[ZEPH SETTINGS]\r\nM=" + std::to_string(flags) + "\r\n");
    ASSERT_EQ(InitHandler(), 1);
    ASSERT_EQ(handler.ModInstall("M"), 0);
  }

  // Paths in an Edit are relative to the game folder; the third argument of tmp.Write is the
  // file's modification time.
  void Apply(const Edit& edit) {
    const std::string rel = std::string("game/") + edit.rel;
    switch (edit.kind) {
      case Edit::WriteOld:
        tmp.Write(rel, edit.content, OldTime + 10 * Second);
        break;
      case Edit::WriteOlderThanMod:
        tmp.Write(rel, edit.content, OldTime - 10 * Second);
        break;
      case Edit::WriteNew:
        tmp.Write(rel, edit.content, NowNs() + 3600 * Second);
        break;
      case Edit::Remove:
        // remove_all rather than remove, so a row can delete a whole folder such as data/sub as
        // well as a single file.
        std::filesystem::remove_all(tmp / rel);
        break;
    }
  }
};

// M's folder and the game folder right after activation with no edits, as sorted path=content
// lines; the empty conflict marker stays in the mod and never reaches the game.
const Strings BaseMod = {"data/a.txt=mod a", "data/m.conflict=", "data/sub/s.txt=s",
                         "top.txt=mod top"};
const Strings BaseGame = {"data/a.txt=mod a", "data/g.txt=game g", "data/sub/s.txt=s",
                          "top.txt=mod top"};

// Takes base by value, erases every copy of each removed line, appends the added ones and sorts;
// With(BaseMod, {"data/a.txt=edited"}, {"data/a.txt=mod a"}) swaps that one entry.
Strings With(Strings base, const Strings& add, const Strings& remove = {}) {
  for (const std::string& r : remove) std::erase(base, r);
  base.insert(base.end(), add.begin(), add.end());
  std::sort(base.begin(), base.end());
  return base;
}

class UpdateFlags : public Update, public ::testing::WithParamInterface<UpdateCase> {};

// Activates M with the row's flags, applies the edits, runs one update, then compares both
// folders, the log lines and the new stamp.
TEST_P(UpdateFlags, CarryGameChangesIntoTheMod) {
  const UpdateCase& c = GetParam();
  ActivateM(c.flags);
  const std::string logBefore = InstallLogText("M");
  const uint32_t stampBefore = Mod("M").Status;
  for (const Edit& edit : c.edits) Apply(edit);

  EXPECT_EQ(handler.ModUpdate("M"), 0);

  EXPECT_EQ(tmp.Snapshot("game/MODS/M"), c.modFiles);
  EXPECT_EQ(GameFiles(), c.gameFiles);
  const Strings lines = LogLines("M");
  for (const std::string& line : c.linesAdded) {
    EXPECT_TRUE(Has(lines, line)) << line;
    std::string dir;
    // A prefix test; substr(8) drops the 8 characters of "NEWFLDR|" before the folder is looked up
    // in the mod.
    if (line.rfind("NEWFLDR|", 0) == 0) {
      EXPECT_TRUE(tmp.IsDir("game/MODS/M/" + ToNativeDelims(line.substr(8)))) << line;
    }
  }
  for (const std::string& line : c.linesGone) EXPECT_FALSE(Has(lines, line)) << line;
  // The mask clears bit 0x40, so rows with no flags or with only the hard-link flag must leave the
  // log byte for byte; 0x40 & 0xBF is 0, while 0x80 & 0xBF is 0x80 and must log the update.
  if ((c.flags & 0xBF) == 0) {
    EXPECT_EQ(InstallLogText("M"), logBefore);
  } else {
    EXPECT_TRUE(LogHas("Updating mod: M"));
  }
  // Every update stamps the mod anew.
  EXPECT_GT(Mod("M").Status, stampBefore);
  // The new stamp must be saved to the settings text as "M=<stamp>", not only held in memory.
  EXPECT_NE(ModsIniText().find("M=" + std::to_string(Mod("M").Status)), std::string::npos);
}

// The rows pin each flag down: 0x01 copies back only WriteNew edits and restores the backup of a
// deleted file, 0x02 copies an older edit too, 0x04 adopts only new files below the top level,
// 0x20 adopts old ones and the game's own g.txt as well, 0x08 drops deleted files from the mod,
// 0x10 mirrors folders made or removed, and with 0x80, .bak files below the top, in either case,
// are gone from the game and are not added to the mod.
INSTANTIATE_TEST_SUITE_P(
    Update, UpdateFlags,
    ::testing::Values(
        UpdateCase{"NewerEditIsCopiedBack",
                   0x01,
                   {{Edit::WriteNew, "data/a.txt", "edited"}},
                   With(BaseMod, {"data/a.txt=edited"}, {"data/a.txt=mod a"}),
                   {},
                   {},
                   With(BaseGame, {"data/a.txt=edited"}, {"data/a.txt=mod a"})},
        UpdateCase{"OlderEditStaysWithUpdateNewer",
                   0x01,
                   {{Edit::WriteOlderThanMod, "data/a.txt", "edited"}},
                   BaseMod,
                   {},
                   {},
                   With(BaseGame, {"data/a.txt=edited"}, {"data/a.txt=mod a"})},
        UpdateCase{"OlderEditIsCopiedWithUpdateChanged",
                   0x02,
                   {{Edit::WriteOlderThanMod, "data/a.txt", "edited"}},
                   With(BaseMod, {"data/a.txt=edited"}, {"data/a.txt=mod a"}),
                   {},
                   {},
                   With(BaseGame, {"data/a.txt=edited"}, {"data/a.txt=mod a"})},
        UpdateCase{"AddNewerAdoptsOnlyNewFilesBelowTheTop",
                   0x04,
                   {{Edit::WriteNew, "data/new.txt", "n"},
                    {Edit::WriteOld, "data/old.txt", "o"},
                    {Edit::WriteNew, "newtop.txt", "t"}},
                   With(BaseMod, {"data/new.txt=n"}),
                   {"data\\new.txt"},
                   {"data\\old.txt", "newtop.txt", "data\\g.txt"},
                   With(BaseGame, {"data/new.txt=n", "data/old.txt=o", "newtop.txt=t"})},
        UpdateCase{"AddAllAdoptsOldFilesToo",
                   0x20,
                   {{Edit::WriteNew, "data/new.txt", "n"},
                    {Edit::WriteOld, "data/old.txt", "o"},
                    {Edit::WriteNew, "newtop.txt", "t"}},
                   With(BaseMod, {"data/new.txt=n", "data/old.txt=o", "data/g.txt=game g"}),
                   {"data\\new.txt", "data\\old.txt", "data\\g.txt"},
                   {"newtop.txt"},
                   With(BaseGame, {"data/new.txt=n", "data/old.txt=o", "newtop.txt=t"})},
        UpdateCase{"RemoveDeletedKeepsConflictMarkers",
                   0x08,
                   {{Edit::Remove, "data/a.txt", nullptr}},
                   With(BaseMod, {}, {"data/a.txt=mod a"}),
                   {"data\\m.conflict"},
                   {"data\\a.txt"},
                   With(BaseGame, {}, {"data/a.txt=mod a"})},
        UpdateCase{"DeletedFileGetsItsBackupBack",
                   0x01,
                   {{Edit::Remove, "data/a.txt", nullptr}},
                   BaseMod,
                   {"data\\m.conflict"},
                   {"data\\a.txt"},
                   With(BaseGame, {"data/a.txt=game a"}, {"data/a.txt=mod a"})},
        UpdateCase{"VanishedFolderIsDeletedFromTheMod",
                   0x10,
                   {{Edit::Remove, "data/sub", nullptr}},
                   With(BaseMod, {}, {"data/sub/s.txt=s"}),
                   {},
                   {"DELFLDR|data\\sub", "data\\sub\\s.txt"},
                   With(BaseGame, {}, {"data/sub/s.txt=s"})},
        UpdateCase{"NewFoldersAreMirrored",
                   0x10,
                   {{Edit::WriteNew, "data/newdir/deeper/f.txt", "f"}},
                   BaseMod,
                   {"NEWFLDR|data\\newdir", "NEWFLDR|data\\newdir\\deeper"},
                   {"data\\newdir\\deeper\\f.txt"},
                   With(BaseGame, {"data/newdir/deeper/f.txt=f"})},
        UpdateCase{"NewFoldersWithAddAllBringTheirFiles",
                   0x30,
                   {{Edit::WriteOld, "data/newdir/f.txt", "f"}},
                   With(BaseMod, {"data/newdir/f.txt=f", "data/g.txt=game g"}),
                   {"NEWFLDR|data\\newdir", "data\\newdir\\f.txt"},
                   {},
                   With(BaseGame, {"data/newdir/f.txt=f"})},
        UpdateCase{"BackupMaskFilesGoBelowTheTopOnly",
                   0x80,
                   {{Edit::WriteOld, "data/x.bak", "b"},
                    {Edit::WriteOld, "data/sub/y.BAK", "b"},
                    {Edit::WriteOld, "top.bak", "b"}},
                   BaseMod,
                   {},
                   {},
                   With(BaseGame, {"top.bak=b"})},
        UpdateCase{"NoFlagsTouchNothing",
                   0x00,
                   {{Edit::WriteNew, "data/a.txt", "edited"}},
                   BaseMod,
                   {},
                   {},
                   With(BaseGame, {"data/a.txt=edited"}, {"data/a.txt=mod a"})},
        UpdateCase{"HardLinksAloneTouchNothing",
                   0x40,
                   {{Edit::WriteNew, "data/new.txt", "n"}},
                   BaseMod,
                   {},
                   {},
                   With(BaseGame, {"data/new.txt=n"})}),
    [](const auto& p) { return std::string(p.param.name); });

// With 0x02, an edit stamped 1 s after the mod file is still carried into the mod, and the game
// gets its own a.txt back.
TEST_F(Update, DeactivationMovesEditsIntoTheMod) {
  ActivateM(0x02);
  tmp.Write("game/data/a.txt", "edited in game", OldTime + Second);
  // Clearing the log here makes front() the first line written by ModRemove, which shows the
  // update runs before the removal.
  log.clear();

  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(ModText("M", "data/a.txt"), "edited in game");
  EXPECT_EQ(GameFiles(), (Strings{"data/a.txt=game a", "data/g.txt=game g"}));
  EXPECT_TRUE(LogHas("File Move: " + gameDir + Native("data/a.txt > ") + modsDir + Native("M/data/a.txt")));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front(), "Updating mod: M");
}

// A file deleted from the mod folder while active is adopted back once, not logged twice:
// a second line would have deactivation delete the game file it had just restored.
TEST_F(Update, FileMissingFromTheModIsNotLoggedTwice) {
  ActivateM(0x20);
  // Deletes M's own copy while the game still holds the mod's version.
  std::filesystem::remove(tmp / "game/MODS/M/data/a.txt");

  handler.ModUpdate("M");
  const Strings lines = LogLines("M");
  // Exactly one line: the game's "mod a" is adopted back into the mod.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "data\\a.txt"), 1);
  EXPECT_EQ(ModText("M", "data/a.txt"), "mod a");

  handler.ModRemove("M");
  EXPECT_EQ(GameText("data/a.txt"), "game a");
}

// A game folder that is a link to a folder elsewhere exists: taking it for one the user
// deleted would delete the mod's own copy of it.
TEST_F(Update, LinkedGameFolderIsNotTakenForAMissingOne) {
  // Skips where the platform or account cannot make symlinks.
  SKIP_WITHOUT_SYMLINKS();
  AddModFile("M", "data/tex/rock.dds", "mod rock");
  tmp.MakeDir("elsewhere/tex");
  tmp.MakeDir("game/data");
  // game/data/tex is a link to an empty folder elsewhere; M=16 below sets only the
  // folder-mirroring flag 0x10.
  std::filesystem::create_directory_symlink(tmp / "elsewhere/tex", tmp / "game/data/tex");
  WriteModsIni("[ZEPH SETTINGS]\r\nM=16\r\n");
  ASSERT_EQ(InitHandler(), 1);
  handler.ModInstall("M");

  handler.ModUpdate("M");
  EXPECT_EQ(ModText("M", "data/tex/rock.dds"), "mod rock");
  EXPECT_FALSE(Has(LogLines("M"), "DELFLDR|data\\tex"));
}

// Stamps under [MODS] are A=300, B=100, C=200, so the order by stamp is B, C, A; fresh stamps that
// keep B < C < A, with B's above 1000, show all three were updated in that order.
TEST_F(Update, UpdateAllGoesOldestFirstAndKeepsTheOrder) {
  for (const char* name : {"A", "B", "C", "Idle"})
    AddModFile(name, std::string(name) + ".txt", "x");
  WriteModsIni("[MODS]\r\nA=300\r\nB=100\r\nC=200\r\n[ZEPH SETTINGS]\r\nB=1\r\n");
  ASSERT_EQ(InitHandler(), 4);

  // Returns 3: Idle has no [MODS] entry, so it is not active and is skipped.
  EXPECT_EQ(handler.ModUpdateAll(), 3);
  EXPECT_LT(Mod("B").Status, Mod("C").Status);
  EXPECT_LT(Mod("C").Status, Mod("A").Status);
  EXPECT_GT(Mod("B").Status, 1000u);
  EXPECT_FALSE(Mod("Idle").Active());
  // Only B has a value under [ZEPH SETTINGS], and its update is logged exactly once.
  EXPECT_EQ(LogCount("Updating mod: B"), 1);
}

// M=63 sets flags, but with no [MODS] entry M stays inactive: ModUpdate returns 0 and logs
// nothing.
TEST_F(Update, InactiveModIsLeftAlone) {
  AddModFile("M", "a.txt", "a");
  WriteModsIni("[ZEPH SETTINGS]\r\nM=63\r\n");
  ASSERT_EQ(InitHandler(), 1);
  EXPECT_EQ(handler.ModUpdate("M"), 0);
  EXPECT_FALSE(Mod("M").Active());
  EXPECT_TRUE(log.empty());
}

struct OptionsCase {
  const char* name;
  uint32_t stored;  // flags before
  // In these rows, OK is bit 0x1000000 with the chosen flags in the low bits, and 2 is cancel.
  uint32_t answer;  // the dialog's modal result
  int32_t result;
  uint32_t flags;   // flags after
  const char* ini;  // settings file after ModOptSave (only when result > 0)
};

class Options : public Update, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(Options, DialogResultAndStoredFlags) {
  const OptionsCase& c = GetParam();
  AddModFile("M", "a.txt", "a");
  // Default Flags=3 is the value a mod's flags are compared against when they are saved.
  WriteModsIni("[ZEPH OPTIONS]\r\nDefault Flags=3\r\n[ZEPH SETTINGS]\r\nM=" +
               std::to_string(c.stored) + "\r\n");
  ASSERT_EQ(InitHandler(), 1);
  // Queues the answer the faked dialog returns; the prompt records the stored flags, hard-link
  // support and the two numbers passed to ModOptions.
  prompts.optionResults.push_back(c.answer);

  EXPECT_EQ(handler.ModOptions("M", 40, 50), c.result);
  EXPECT_EQ(prompts.asked, Strings{"options: " + std::to_string(c.stored) + " " +
                                   (handler.HardLinksAvail ? "1" : "0") + " 40 50"});
  EXPECT_EQ(Mod("M").Flags, c.flags);
  // Settings are saved only after OK; on cancel the row's ini string is not checked.
  if (c.result > 0) {
    EXPECT_EQ(handler.ModOptSave("M"), 1);
    EXPECT_EQ(ModsIniText(), c.ini);
  }
}

// 0x48 is saved as decimal 72; flags equal to Default Flags=3 remove M's key instead of writing
// it.
INSTANTIATE_TEST_SUITE_P(
    Update, Options,
    ::testing::Values(
        OptionsCase{"OkStoresNewFlags", 5, 0x1000000 | 0x48, 1, 0x48,
                    "[ZEPH OPTIONS]\r\nDefault Flags=3\r\n\r\n[ZEPH SETTINGS]\r\nM=72\r\n\r\n"},
        OptionsCase{"OkWithDefaultDeletesKey", 5, 0x1000000 | 3, 1, 3,
                    "[ZEPH OPTIONS]\r\nDefault Flags=3\r\n\r\n[ZEPH SETTINGS]\r\n\r\n"},
        OptionsCase{"CancelKeepsFlags", 5, 2, -1, 5, ""}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
