// Work that follows the operation rather than everything there is: the backup folders an
// activation or deactivation cleans, the conflict index kept from one mod to the next,
// and the hard-link probe made only when a link is about to be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/conflict_index.h"
#include "engine/journaled_ops.h"
#include "engine/mods_handler.h"
#include "engine/operation_scope.h"
#include "fixtures/faulty_os.h"
#include "mod_fixture.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/os.h"

namespace {

using Strings = std::vector<std::string>;
using ScopeOfWork = ModFixture;

int CallsOf(const FaultyOs& os, const std::string& method) {
  return static_cast<int>(
      std::count_if(os.journal().begin(), os.journal().end(),
                    [&](const std::string& line) { return line.rfind(method + " ", 0) == 0; }));
}

// --- backup folders --------------------------------------------------------------------

struct CleanCase {
  const char* name;
  Strings files;     // paths relative to the backup folder: the operation's backups
  Strings laid;      // folders and files of the backup folder before (folders end in /)
  Strings expected;  // the backup folder's tree after
};

class CleanBackups : public ScopeOfWork, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanBackups, RemovesOnlyTheEmptiedFoldersOfTheOperation) {
  ASSERT_EQ(InitHandler(), 0);
  handler.DocFolderName = "Docs";
  for (const std::string& entry : GetParam().laid) {
    if (entry.back() == '/') {
      tmp.MakeDir("game/MODS/!BACKUP/" + entry);
    } else {
      tmp.Write("game/MODS/!BACKUP/" + entry, "b");
    }
  }
#ifdef _WIN32
  // Windows hides a folder by its attribute; a leading dot is only part of the name there.
  if (tmp.IsDir("game/MODS/!BACKUP/.cache")) {
    ASSERT_TRUE(Os().SetAttribs(tmp / "game/MODS/!BACKUP/.cache", FileAttr::Hidden).ok());
  }
#endif
  Strings files;
  for (const std::string& file : GetParam().files) files.push_back(Native(file));
  CleanBackupFolders(handler, files);
  EXPECT_EQ(BackupTree(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CleanBackups,
    ::testing::Values(
        // The emptied folder and its emptied parents go, deepest first.
        CleanCase{"EmptiedChainGoes", {"a/b/c/x.txt"}, {"a/b/c/"}, {}},
        // A parent that still holds something stays, with what it holds.
        CleanCase{
            "ParentWithOtherBackupStays", {"a/b/x.txt"}, {"a/b/", "a/y.txt"}, {"a/", "a/y.txt"}},
        // An empty folder the operation did not touch is not looked at.
        CleanCase{"UntouchedEmptyFolderStays", {"a/x.txt"}, {"a/", "other/"}, {"other/"}},
        // Letter case of the paths does not matter, as for every path of the game.
        CleanCase{"AnyLetterCase", {"DATA/Sub/x.txt"}, {"data/sub/"}, {}},
        // What the walk of the whole folder never entered stays as it did there.
        CleanCase{"HiddenFolderStays", {".cache/x.txt"}, {".cache/"}, {".cache/"}},
        CleanCase{
            "BelowHiddenFolderStays", {".cache/a/x.txt"}, {".cache/a/"}, {".cache/", ".cache/a/"}},
        CleanCase{"DocFolderAtTheTopStays", {"Docs/x.txt"}, {"Docs/"}, {"Docs/"}},
        CleanCase{"DocFolderDeeperGoes", {"a/Docs/x.txt"}, {"a/Docs/"}, {}},
        // A path that would leave the backup folder is not followed.
        CleanCase{"UnsafePathIgnored", {"../x.txt", "a/../../y.txt"}, {"a/"}, {"a/"}},
        // A backup file at the top has no folder to clean.
        CleanCase{"FileAtTheTop", {"x.txt"}, {"e/"}, {"e/"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScopeOfWork, DeactivationRemovesTheFoldersItsRestoresEmptiedAndNoOthers) {
  AddGameFile("data/deep/x.txt", "game x");
  AddGameFile("top.txt", "game top");
  AddModFile("M", "data/deep/x.txt", "mod x");
  AddModFile("M", "top.txt", "mod top");
  AddModFile("M", "gone.txt-remove", "");
  AddGameFile("gone.txt", "game gone");
  tmp.MakeDir("game/MODS/!BACKUP/left/empty");
  ASSERT_EQ(InitHandler(), 1);

  ASSERT_EQ(handler.ModInstall("M"), 0);
  EXPECT_EQ(BackupTree(), (Strings{"data/", "data/deep/", "data/deep/x.txt.M", "gone.txt.M",
                                   "left/", "left/empty/", "top.txt.M"}));
  ASSERT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameText("data/deep/x.txt"), "game x");
  EXPECT_EQ(GameText("gone.txt"), "game gone");
  // The empty folders nobody touched stay; the whole tree is no longer walked.
  EXPECT_EQ(BackupTree(), (Strings{"left/", "left/empty/"}));
}

TEST_F(ScopeOfWork, UndoneActivationLeavesNoBackupFolderBehind) {
  AddGameFile("data/deep/x.txt", "game x");
  AddModFile("M", "data/deep/x.txt", "mod x");
  AddModFile("M", "data/deep/y.txt", "mod y");
  ASSERT_EQ(InitHandler(), 1);
  {
    FaultyOs os;
    ScopedOs scope(os);
    os.FailPath("y.txt", ENOSPC);
    EXPECT_THROW(handler.ModInstall("M"), EFileError);
  }
  EXPECT_EQ(GameFiles(), Strings{"data/deep/x.txt=game x"});
  EXPECT_EQ(BackupTree(), Strings{});
}

// --- the conflict index kept across mods ------------------------------------------------

// Every path any mod's log names, looked up in the kept index and in one built afresh.
void ExpectSameAsRebuilt(TModsHandler& handler, const std::string& when) {
  const std::shared_ptr<const ConflictIndex> kept = handler.KeptConflicts->For(handler.AllMods);
  const ConflictIndex rebuilt(handler.AllMods);
  for (const ModsRec& mod : handler.AllMods) {
    for (const std::string& line : mod.InstLog) {
      if (line.find('|') != std::string::npos) continue;
      const std::vector<int32_t>* a = kept->Find(line);
      const std::vector<int32_t>* b = rebuilt.Find(line);
      ASSERT_EQ(a == nullptr, b == nullptr) << when << ": " << line;
      if (a != nullptr) {
        EXPECT_EQ(*a, *b) << when << ": " << line;
      }
    }
  }
  for (const char* path : {"shared.txt", "SHARED.TXT", "sub/a-own.txt", "sub/C-own.txt"}) {
    const std::vector<int32_t>* a = kept->Find(Native(path));
    const std::vector<int32_t>* b = rebuilt.Find(Native(path));
    ASSERT_EQ(a == nullptr, b == nullptr) << when << ": " << path;
    if (a != nullptr) {
      EXPECT_EQ(*a, *b) << when << ": " << path;
    }
  }
}

TEST_F(ScopeOfWork, KeptConflictIndexAnswersAsARebuiltOne) {
  for (const std::string mod : {"A", "B", "C", "D"}) {
    AddModFile(mod, "shared.txt", mod);
    AddModFile(mod, "sub/" + mod + "-own.txt", mod);
  }
  AddModFile("D", "sub/A-OWN.txt", "D");
  ASSERT_EQ(InitHandler(), 4);

  // Conflicts are accepted: each activation is checked against all mods before it.
  prompts.confirms.assign(10, true);
  ASSERT_EQ(handler.ModInstall("A"), 0);
  ExpectSameAsRebuilt(handler, "after A");
  ASSERT_EQ(handler.ModInstall("B"), 0);
  EXPECT_EQ(handler.Conflicts, Strings{"Conflict: A\\shared.txt"});
  ExpectSameAsRebuilt(handler, "after B");
  ASSERT_EQ(handler.ModInstall("C"), 0);
  EXPECT_EQ(handler.Conflicts.size(), 2u);
  ExpectSameAsRebuilt(handler, "after C");
  ASSERT_EQ(handler.ModRemove("C"), 0);
  ExpectSameAsRebuilt(handler, "after C went");
  // A scan reads every log again: the index follows.
  handler.ScanSource();
  ExpectSameAsRebuilt(handler, "after a scan");
  ASSERT_EQ(handler.ModInstall("C"), 0);
  ExpectSameAsRebuilt(handler, "C again");
  handler.Sort();
  ExpectSameAsRebuilt(handler, "after sorting");
  ASSERT_EQ(handler.ModInstall("D"), 0);
  // The stacking order of the conflict lines is that of the records, as from a rebuild.
  // The listing gives the sub-folder's files first.
  Strings expected{"Conflict: A\\sub\\A-OWN.txt"};
  for (const ModsRec& mod : handler.AllMods) {
    if (mod.Name != "D") expected.push_back("Conflict: " + mod.Name + "\\shared.txt");
  }
  EXPECT_EQ(handler.Conflicts, expected);
  ExpectSameAsRebuilt(handler, "after D");
}

// --- the hard-link probe ---------------------------------------------------------------

TEST_F(ScopeOfWork, HardLinksAreProbedOnlyWhenALinkIsToBeMade) {
  AddModFile("Copied", "a.txt", "a");
  AddModFile("Linked", "b.txt", "b");
  WriteModsIni("[ZEPH SETTINGS]\r\nLinked=64\r\n");
  FaultyOs os;
  ScopedOs scope(os);
  ASSERT_EQ(InitHandler(), 2);
  EXPECT_EQ(CallsOf(os, "HardLink"), 0) << "probed at start-up";

  ASSERT_EQ(handler.ModInstall("Copied"), 0);
  EXPECT_EQ(CallsOf(os, "HardLink"), 0) << "probed for a mod that copies";
  ASSERT_EQ(handler.ModInstall("Linked"), 0);
  EXPECT_EQ(CallsOf(os, "HardLink"), 2);  // the probe, then the file
  EXPECT_EQ(PathLinkCount(gameDir + "b.txt"), 2u);
  ASSERT_EQ(handler.ModRemove("Linked"), 0);
  ASSERT_EQ(handler.ModInstall("Linked"), 0);
  EXPECT_EQ(CallsOf(os, "HardLink"), 3) << "the answer is kept";
  // Nothing of the probe is left in either folder.
  EXPECT_EQ(GameTree(), (Strings{"a.txt", "b.txt"}));
  for (const std::string& name : tmp.Tree("game/MODS")) {
    EXPECT_EQ(name.find(LinkProbeName), std::string::npos) << name;
  }
}

TEST_F(ScopeOfWork, OptionsDialogOffersNoLinksWhenTheProbeCannotBeMade) {
  AddModFile("M", "a.txt", "a");
  ASSERT_EQ(InitHandler(), 1);
  {
    FaultyOs os;
    ScopedOs scope(os);
    os.FailMethod("CreateNewFile", EACCES);
    prompts.optionResults.push_back(0);
    EXPECT_EQ(handler.ModOptions("M", 1, 2), -1);
  }
  EXPECT_EQ(prompts.asked, Strings{"options: 0 0 1 2"});
  // Asked again once the folders allow it.
  prompts.optionResults.push_back(0);
  EXPECT_EQ(handler.ModOptions("M", 1, 2), -1);
  EXPECT_EQ(prompts.asked.back(), "options: 0 1 1 2");
}

TEST_F(ScopeOfWork, ProbeFilesLeftByAFailedProbeGoAtTheNextOperation) {
  ASSERT_EQ(InitHandler(), 0);
  const std::string own = TempNameBeside(LinkProbeName, Os().ProcessId(), 7, ".tmp");
  tmp.Write("game/" + own, "");
  tmp.Write("game/MODS/" + own, "0");
  // A settings file's temporary file of this running process is still being written.
  const std::string busy = TempNameBeside("JSGME.INI", Os().ProcessId(), 8, ".tmp");
  tmp.Write("game/MODS/" + busy, "");
  RemoveStaleStateTemps(handler);
  EXPECT_FALSE(tmp.Exists("game/" + own));
  EXPECT_FALSE(tmp.Exists("game/MODS/" + own));
  EXPECT_TRUE(tmp.Exists("game/MODS/" + busy));
}

// --- install logs flushed together -----------------------------------------------------

// A command flushes the short logs of its activations together at its end; until then the
// journal holds the lines of the finished ones. When the flush fails, the user reads which
// log, and the next run writes again whatever a power cut took of them.
TEST_F(ScopeOfWork, LogsNotFlushedAreWrittenAgainByTheNextRun) {
  AddGameFile("data/a.txt", "game a");
  AddModFile("A", "data/a.txt", "mod a");
  AddModFile("B", "data/b.txt", "mod b");
  const Strings game = GameFiles();
  ASSERT_EQ(InitHandler(), 2);
  std::string logA;
  {
    FaultyOs os;
    ScopedOs scope(os);
    os.FailMethod("FlushFiles", EIO);
    OperationScope command(handler);
    ASSERT_EQ(handler.ModInstall("A"), 0);
    ASSERT_EQ(handler.ModInstall("B"), 0);
    EXPECT_EQ(CallsOf(os, "FlushFiles"), 0) << "a log flushed before the command's end";
    logA = InstallLogText("A");
    try {
      command.Finish();
      ADD_FAILURE() << "a failed flush went unreported";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("A install.log"), std::string::npos) << e.what();
    }
  }
  EXPECT_NE(logA.find("data"), std::string::npos);
  ASSERT_TRUE(tmp.Exists("game/MODS/korvane.journal"));
  // The power cut: neither log reached the disk.
  tmp.Write("game/MODS/!INSTLOGS/A install.log", "");
  tmp.Write("game/MODS/!INSTLOGS/B install.log", "");

  TModsHandler next;
  ASSERT_EQ(next.Init(gameDir, ""), 2);
  {
    OperationScope command(next);
    ASSERT_TRUE(command.held());
  }
  EXPECT_FALSE(tmp.Exists("game/MODS/korvane.journal"));
  // A had finished: it stays, its log written again. The journal was still B's, whose
  // stamp was never stored: B is undone, as any activation cut short before its end.
  EXPECT_EQ(InstallLogText("A"), logA);
  EXPECT_TRUE(next.AllMods[static_cast<size_t>(next.FindMod("A"))].Active());
  EXPECT_FALSE(next.AllMods[static_cast<size_t>(next.FindMod("B"))].Active());
  EXPECT_EQ(GameFiles(), (Strings{"data/a.txt=mod a"}));
  EXPECT_EQ(next.ModRemove("A"), 0);
  EXPECT_EQ(GameFiles(), game);
}

}  // namespace
