#include "engine/log_replay.h"

#include <unordered_map>

#include "engine/log_ops.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/paths.h"

LogLineKind ActionableKind(const std::string& line, std::string& path) {
  const LogLineKind kind = ClassifyLogLine(line, path);
  if (kind != LogLineKind::Other && !IsSafeRelativePath(path)) return LogLineKind::Other;
  return kind;
}

void ReportUnsafeLines(const TStringList& lines) {
  std::string path;
  for (const std::string& line : lines) {
    if (ClassifyLogLine(line, path) != LogLineKind::Other && !IsSafeRelativePath(path)) {
      SendLog("Unsafe install log line kept: " + line);
    }
  }
}

bool IsConflictMarkerFile(const std::string& fullPath) {
  if (!SameTextAscii(ExtractFileExt(fullPath), ".conflict")) return false;
  TExtFileInfo info;
  GetExtFileInfo(fullPath, info);
  return !info.Name.empty() && (info.Attribs & 0x10) == 0 && info.Size == 0;
}

namespace {

// Moves a backup back to its game path. A backup that cannot go back while its place is
// free is an error: dropping its line would strand the game's own file in the backup
// folder. When the place is taken again (the user put a file there) the backup stays
// where it is, and the log says so.
void RestoreBackup(const std::string& backup, const std::string& game) {
  if (LogMoveFile(backup, game, false) || !FileExists(backup)) return;
  if (PathExists(game)) {
    SendLog("Backup left in place: " + backup);
    return;
  }
  throw EFileError(FormatMessage("Cannot move \"%s\" back to \"%s\".", backup, game));
}

}  // namespace

void ReplayInstallLog(TModsHandler& handler, ModsRec& mod) {
  const std::string suffix = "." + mod.Name;
  // Paths whose backup this replay has put back: an earlier line for the same path must
  // not delete the restored game file.
  std::unordered_set<std::string> restored;
  // Backup folders looked at so far; most files of a mod have no backup, and most of its
  // folders none either. Moving backups out leaves their folders in place meanwhile.
  std::unordered_map<std::string, bool> backupFolders;
  const auto mayHaveBackup = [&](const std::string& backup) {
    const std::string folder = ExtractFilePath(backup);
    const auto known = backupFolders.find(folder);
    if (known != backupFolders.end()) return known->second;
    return backupFolders[folder] = DirectoryExists(folder);
  };

  WalkBackwards(mod.InstLog, [&](const std::string& line) {
    std::string path;
    switch (ActionableKind(line, path)) {
      case LogLineKind::RemFile: {
        const std::string backup = handler.BackupPath + path + suffix;
        RestoreBackup(backup, handler.ActivePath + path);
        restored.insert(FoldCase(path));
        return false;
      }
      case LogLineKind::Plain: {
        const std::string game = handler.ActivePath + path;
        const std::string backup = handler.BackupPath + path + suffix;
        if (restored.count(FoldCase(path)) != 0) return false;
        // A conflict marker was recorded but never placed: the game file of that name,
        // if any, is not the mod's.
        if (!IsConflictMarkerFile(handler.SourcePath + path)) {
          LogDeleteFile(game);
          if (FileExists(game)) {
            throw EFileError(FormatMessage("Cannot delete file \"%s\".", game));
          }
        }
        if (mayHaveBackup(backup) && FileExists(backup)) {
          RestoreBackup(backup, game);
          restored.insert(FoldCase(path));
        }
        return false;
      }
      default:
        return true;
    }
  });

  WalkBackwards(mod.InstLog, [&](const std::string& line) {
    std::string path;
    switch (ActionableKind(line, path)) {
      case LogLineKind::OldFldr:
        return false;
      case LogLineKind::DelFldr:
        DeleteTree(ExcludeTrailingPathDelimiter(handler.SourcePath + path), true);
        return false;
      case LogLineKind::NewFldr: {
        const std::string dir = handler.ActivePath + path;
        if (DirIsEmpty(dir)) {
          LogRemoveDir(dir, false);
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
    } catch (...) {
    }
    if (stale) DeleteIfExists(mod.LogFile);
    throw;
  }
}
