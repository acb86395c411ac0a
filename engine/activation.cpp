// Activating a mod: its files go into the game folder, the game files they replace go to
// the backup folder, and every change is recorded in the mod's install log.
#include <unordered_set>

#include "engine/conflict_index.h"
#include "engine/install_log.h"
#include "engine/listing.h"
#include "engine/log_ops.h"
#include "engine/log_replay.h"
#include "engine/mods_handler.h"
#include "engine/stamps.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/prompts.h"
#include "support/time_utils.h"

namespace {

constexpr uint32_t AnyFileAttr = 0x1E7;

// "x.cfg-remove": the extension holds "-remove" (letter case counts); the target is the
// path with the first "-remove" of the extension taken out. Empty when not a marker.
std::string RemovalTarget(const TExtFileInfo& file) {
  if (file.Size != 0) return {};
  const std::string ext = ExtractFileExt(file.Name);
  const size_t at = ext.find("-remove");
  if (at == std::string::npos) return {};
  std::string target = file.Name;
  target.erase(file.Name.size() - ext.size() + at, 7);
  return target;
}

bool IsConflictMarker(const TExtFileInfo& file) {
  return file.Size == 0 && SameTextAscii(ExtractFileExt(file.Name), ".conflict");
}

// The backup folder's tree is made on demand: only the folders that receive a backup are
// created, which leaves the same tree behind as making them all and removing the empty
// ones, without touching thousands of folders for a mod that replaces nothing.
void MakeBackupFolder(const std::string& backupFile) {
  const std::string folder = ExtractFilePath(backupFile);
  if (!DirectoryExists(folder)) ForceDirectories(folder);
}

// Moves a game file out of the way. Failing that the activation stops: a file that stays
// where the mod's copy should go would be claimed by the log without being the mod's.
void MoveToBackup(const std::string& game, const std::string& backup) {
  MakeBackupFolder(backup);
  if (LogMoveFile(game, backup, false)) return;
  if (PathExists(backup)) {
    throw EFileError(FormatMessage("Cannot back up \"%s\": \"%s\" already exists.", game, backup));
  }
  throw EFileError(FormatMessage("Cannot move \"%s\" to \"%s\".", game, backup));
}

struct SavedDeps {
  int32_t index;
  std::string deps;
};

}  // namespace

uint32_t TModsHandler::UniqueNowUTC(double nowUtc) {
  // A new stamp must also come after every stamp already stored: a program started again
  // within the same second, or a remove-all that reset the counter while a refused mod
  // stayed active, would otherwise hand out a stamp twice and lose the stacking order.
  for (const ModsRec& mod : AllMods) {
    if (mod.Active() && mod.Status != ModInactive - 1 && mod.Status > LastNowUTC) {
      LastNowUTC = mod.Status;
    }
  }
  uint32_t stamp = static_cast<uint32_t>(DateToUnixSecs(nowUtc));
  if (stamp <= LastNowUTC) stamp = LastNowUTC + 1;
  LastNowUTC = stamp;
  return stamp;
}

int32_t TModsHandler::ModInstall(const std::string& fn) {
  ModIndex = FindMod(fn);
  if (ModIndex < 0 || AllMods[ModIndex].Active()) return 0;
  ModsRec& mod = AllMods[ModIndex];

  SourcePath = SourceRoot + fn + PathDelim;
  SendLog("Activating: " + fn);

  Conflicts.clear();
  ConflictMods.clear();
  // Kept to put back when the activation is declined or undone.
  TStringList previousLog;
  previousLog.swap(mod.InstLog);

  // One walk gives both: the folders and the files, each in listing order.
  TExtFileInfoArr entries;
  ListFiles(SourcePath, "*", true, false, AnyFileAttr | FileAttr::Directory, entries);
  SourceTree.clear();
  SourceFiles.clear();
  for (TExtFileInfo& entry : entries) {
    (entry.Attribs & FileAttr::Directory ? SourceTree : SourceFiles).push_back(std::move(entry));
  }

  int32_t result = 0;
  ConflictLookup = std::make_shared<ConflictIndex>(AllMods);
  for (const TExtFileInfo& file : SourceFiles) {
    if (CountConflicts(file.Name) > 0) --result;
  }
  ConflictLookup.reset();

  std::vector<SavedDeps> savedDeps;
  if (result < 0) {
    std::string text = fn + " has conflicts.\r\n";
    for (const std::string& line : Conflicts) text += line + "\r\n";
    if (!ConfirmWarning(text, "Warning")) {
      mod.InstLog.swap(previousLog);
      return result;
    }
    for (const std::string& name : ConflictMods) {
      const int32_t k = FindMod(name);
      if (k >= 0) savedDeps.push_back({k, AllMods[k].Deps});
    }
  }

  try {
    if (result < 0) AddDependencies(fn);
    result = 0;

    // Every folder this activation creates is recorded, also one that came into being as
    // the parent of another after its own creation had failed.
    TStringList missing;
    for (const TExtFileInfo& dir : SourceTree) {
      if (!DirectoryExists(ActivePath + dir.Name)) missing.push_back(dir.Name);
    }
    MakeTree(ActivePath, SourceTree, true);
    mod.InstLog.clear();
    // A folder that did not exist before holds no game file to back up.
    std::unordered_set<std::string> newFolders;
    for (const std::string& dir : missing) {
      if (!DirectoryExists(ActivePath + dir)) continue;
      mod.InstLog.push_back(InstallLogTag::NewFldr + dir);
      newFolders.insert(FoldCase(dir + PathDelim));
    }

    const std::string suffix = "." + fn;
    // One file per game path: names that differ only in letter case land on the same
    // game file, and a second copy would take the first one's place as its "backup".
    std::unordered_set<std::string> placed;
    placed.reserve(SourceFiles.size());
    for (const TExtFileInfo& file : SourceFiles) {
      const std::string& rel = file.Name;
      if (const std::string target = RemovalTarget(file); !target.empty()) {
        const std::string game = ActivePath + target;
        if (FileExists(game)) {
          MoveToBackup(game, BackupPath + target + suffix);
          mod.InstLog.push_back(InstallLogTag::RemFile + target);
        }
        continue;
      }
      if (IsConflictMarker(file)) {
        mod.InstLog.push_back(rel);
        continue;
      }
      if (!placed.insert(FoldCase(rel)).second) {
        SendLog("Skipped, same name as another file: " + SourcePath + rel);
        continue;
      }

      const std::string game = ActivePath + rel;
      FileStat existing;
      if (newFolders.count(FoldCase(ExtractFilePath(rel))) != 0 || Os().Stat(game, existing)) {
        // the place is free
      } else if (!existing.isDir()) {
        MoveToBackup(game, BackupPath + rel + suffix);
      } else {
        throw EFileError(FormatMessage("Cannot create file \"%s\". %s", game,
                                       "A folder of that name is in the way."));
      }
      // The place is free now; the line goes in before the file so that an undo removes
      // whatever part of it arrived.
      mod.InstLog.push_back(rel);
      const std::string source = SourcePath + rel;
      bool done = false;
      if ((mod.Flags & ModFlag::HardLinks) && HardLinksAvail) done = LogLinkFile(source, game);
      if (!done) done = LogCopyFile(source, game, false);
      if (!done) {
        throw EFileError(FormatMessage("Cannot copy \"%s\" to \"%s\".", source, game));
      }
    }

    SaveInstallLog(mod.LogFile, mod.InstLog);
    StampMod(*this, mod);
  } catch (...) {
    // Put the game folder back as it was; the error then goes to the front end.
    SendLog("Undoing activation: " + fn);
    bool undone = false;
    try {
      ReplayInstallLog(*this, mod);
      CleanDirTree(BackupPath, false);
      undone = true;
    } catch (...) {
    }
    if (undone) {
      mod.InstLog.swap(previousLog);
      for (const SavedDeps& saved : savedDeps) AllMods[saved.index].Deps = saved.deps;
      try {
        StoreInstallLog(mod);
        if (!savedDeps.empty()) {
          TIniFile ini(ModsIniFile);
          for (const SavedDeps& saved : savedDeps) {
            const std::string& name = AllMods[saved.index].Name;
            if (saved.deps.empty()) {
              ini.DeleteKey("DEPENDANCIES", name);
            } else {
              ini.WriteString("DEPENDANCIES", name, saved.deps);
            }
          }
          ini.Release();
        }
      } catch (...) {
      }
    } else {
      // What could not be undone stays recorded, and the mod counts as active so that its
      // deactivation finishes the job.
      SendLog("Undo incomplete, mod left active: " + fn);
      try {
        StoreInstallLog(mod);
        StampMod(*this, mod);
      } catch (...) {
      }
    }
    throw;
  }

  CleanDirTree(BackupPath, false);
  return 0;
}
