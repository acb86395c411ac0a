#include "engine/log_replay.h"

#include <optional>
#include <unordered_map>

#include "engine/log_ops.h"
#include "engine/ownership.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/progress.h"

LineGate::LineGate(const TModsHandler& handler, const std::string& sourcePath, bool quiet,
                   const LineGate* known)
    : links_({handler.ActivePath, sourcePath, handler.BackupPath}), quiet_(quiet) {
  if (known != nullptr && known->links_.Roots() == links_.Roots()) links_ = known->links_;
}

LogLineKind LineGate::Kind(const std::string& line, std::string& path) {
  const LogLineKind kind = ClassifyLogLine(line, path);
  if (kind == LogLineKind::Other) return kind;
  if (IsSafeRelativePath(path) && !links_.Crosses(path)) return kind;
  if (!quiet_ && reported_.insert(line).second) SendLog("Unsafe install log line kept: " + line);
  return LogLineKind::Other;
}

bool IsConflictMarkerFile(const std::string& fullPath) {
  if (!SameTextAscii(ExtractFileExt(fullPath), ".conflict")) return false;
  TExtFileInfo info;
  GetExtFileInfo(fullPath, info);
  return !info.Name.empty() && (info.Attribs & FileAttr::Directory) == 0 && info.Size == 0;
}

// Moves a backup back to its game path. A backup that cannot go back while its place is
// free is an error: dropping its line would strand the game's own file in the backup
// folder. When the place is taken again (the user put a file there) the backup stays
// where it is, and the log says so.
void RestoreBackup(const std::string& backup, const std::string& game) {
  OsError why;
  if (LogMoveFile(backup, game, false, &why) || !FileExists(backup)) return;
  if (PathExists(game)) {
    SendLog("Backup left in place: " + backup);
    return;
  }
  throw EFileError(FormatMessage("Cannot move \"%s\" back to \"%s\": ", backup, game) +
                   why.Message() + ".");
}

std::unordered_set<std::string> BackedPaths(const TModsHandler& handler, const ModsRec& mod,
                                            LineGate& gate) {
  const std::string suffix = "." + mod.Name;
  std::unordered_set<std::string> backed;
  // Most files of a mod have no backup, and most of its folders none either.
  // The files of a folder come one after another: the last folder's answer is at hand.
  std::unordered_map<std::string, bool> backupFolders;
  std::string lastFolder;
  bool lastExists = false;
  const auto mayHaveBackup = [&](const std::string& backup) {
    const std::string_view folder(backup.data(), backup.rfind(PathDelim) + 1);
    if (!lastFolder.empty() && folder == lastFolder) return lastExists;
    lastFolder.assign(folder);
    const auto known = backupFolders.find(lastFolder);
    if (known != backupFolders.end()) {
      lastExists = known->second;
    } else {
      lastExists = backupFolders[lastFolder] = DirectoryExists(lastFolder);
    }
    return lastExists;
  };
  std::string path;
  std::string backup;  // reused for each line: no allocation per file
  for (const std::string& line : mod.InstLog) {
    if (gate.Kind(line, path) != LogLineKind::Plain) continue;
    backup.assign(handler.BackupPath).append(path).append(suffix);
    if (mayHaveBackup(backup) && FileExists(backup)) backed.insert(FoldCase(path));
  }
  return backed;
}

void ReplayInstallLog(TModsHandler& handler, ModsRec& mod, const std::string& sourcePath,
                      const std::unordered_set<std::string>& backed, LineGate& gate) {
  const std::string suffix = "." + mod.Name;
  // Paths whose game file is settled: its backup went back, or it was left as not the
  // mod's. An earlier line for the same path must not delete that file.
  std::unordered_set<std::string> settled;
  // Once begun, a deactivation goes to its end: it shows how far it is but cannot stop.
  const std::string what = "Deactivating " + mod.Name;
  const int64_t total = static_cast<int64_t>(mod.InstLog.size());
  int64_t done = 0;
  // Reused for each line: a mod has a line per file.
  std::string path;
  std::string folded;
  std::string game;
  std::string modFile;
  // A mod placed by hard links: its files' identities are read a folder at a time.
  std::optional<ListedModFiles> linked;
  if (mod.Flags & ModFlag::HardLinks) linked.emplace();

  WalkBackwards(mod.InstLog, [&](const std::string& line) {
    ReportProgress(what, done++, total);
    switch (gate.Kind(line, path)) {
      case LogLineKind::RemFile: {
        const std::string target =
            RestoreTargetFor(handler.ActivePath, handler.BackupPath, path, suffix);
        if (!target.empty()) RestoreBackup(handler.BackupPath + path + suffix, target);
        settled.insert(FoldCase(path));
        return false;
      }
      case LogLineKind::Plain: {
        folded.clear();
        AppendFolded(folded, path);
        if (settled.count(folded) != 0) return false;
        game.assign(handler.ActivePath).append(path);
        const auto backup = [&] { return handler.BackupPath + path + suffix; };
        const bool hadBackup = backed.count(folded) != 0;
        const std::string restoreTo =
            hadBackup ? RestoreTargetFor(handler.ActivePath, handler.BackupPath, path, suffix)
                      : std::string();
        if (hadBackup && restoreTo.empty()) {
          // The backup went back in an earlier, interrupted run: the game file is the
          // original, whatever it looks like.
          settled.insert(folded);
          return false;
        }
        // A conflict marker was recorded but never placed: the game file of that name,
        // if any, is not the mod's.
        FileStat facts;
        modFile.assign(sourcePath).append(path);
        if (!IsConflictMarkerFile(modFile) && Os().StatFacts(game, facts).ok()) {
          const FileStat* listed = linked ? linked->Find(modFile) : nullptr;
          if ((listed == nullptr || !facts.isRegular() || !facts.sameFileAs(*listed)) &&
              !IsPlacedFile(facts, game, modFile)) {
            SendLog("Left in place, not the file the mod placed: " + game);
            if (!restoreTo.empty()) SendLog("Backup left in place: " + backup());
            settled.insert(folded);
            return false;
          }
          OsError why;
          LogDeleteFile(game, &why);
          // A delete that succeeded needs no second look.
          if (!why.ok() && FileExists(game)) {
            throw EFileError(FormatMessage("Cannot delete file \"%s\": %s.", game, why.Message()));
          }
        }
        if (!restoreTo.empty()) {
          RestoreBackup(backup(), restoreTo);
          settled.insert(folded);
        }
        return false;
      }
      default:
        return true;
    }
  });

  WalkBackwards(mod.InstLog, [&](const std::string& line) {
    switch (gate.Kind(line, path)) {
      case LogLineKind::OldFldr:
        return false;
      case LogLineKind::DelFldr:
        DeleteTree(ExcludeTrailingPathDelimiter(sourcePath + path), true);
        return false;
      case LogLineKind::NewFldr: {
        const std::string dir = handler.ActivePath + path;
        // Most folders are empty by now and go with one call; the rest are looked at.
        if (LogRemoveIfEmptyDir(dir)) return false;
        if (DirIsEmpty(dir)) {
          // An empty folder of the mod's that will not go is an error like a file that
          // will not: the line stays, and the next deactivation tries again.
          OsError why;
          if (!LogRemoveDir(dir, false, &why)) {
            throw EFileError(FormatMessage("Cannot remove the folder \"%s\": %s.", dir,
                                           why.ok() ? "it is still there" : why.Message()));
          }
        } else {
          SendLog("FAILED DELETE DIR, NOT EMPTY:" + dir);
        }
        return false;
      }
      default:
        return true;
    }
  });
}

void StoreInstallLog(const ModsRec& mod) {
  if (mod.InstLog.empty()) {
    DeleteIfExists(mod.LogFile);
    return;
  }
  try {
    SaveInstallLog(mod.LogFile, mod.InstLog);
  } catch (...) {
    bool stale = true;
    try {
      stale = LoadInstallLog(mod.LogFile) != mod.InstLog;
    } catch (const EFileError&) {
      // unreadable: stale, as assumed
    }
    if (stale) DeleteIfExists(mod.LogFile);
    throw;
  }
}
