// Recovery: an operation that was interrupted (the process killed, the power cut) left
// its journal; the next run finishes or undoes it before doing anything else.
#include <set>

#include "engine/conflict_index.h"
#include "engine/install_log.h"
#include "engine/journal.h"
#include "engine/journaled_ops.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"

std::unordered_set<std::string> FoldedSet(const std::vector<std::string>& paths) {
  std::unordered_set<std::string> folded;
  folded.reserve(paths.size());
  for (const std::string& path : paths) folded.insert(FoldCase(path));
  return folded;
}

void RemoveTempFilesOf(const std::string& folder, uint32_t pid, bool recurse) {
  std::vector<FileStat> entries;
  if (!Os().ListDir(IncludeTrailingPathDelimiter(folder), entries).ok()) return;
  for (const FileStat& entry : entries) {
    const std::string full = IncludeTrailingPathDelimiter(folder) + entry.name;
    if (entry.isDir()) {
      if (recurse && !entry.isLink()) RemoveTempFilesOf(full, pid, true);
    } else if (IsTempNameOf(entry.name, pid)) {
      LogDeleteFile(full);
    }
  }
}

void RemoveStaleStateTemps(const TModsHandler& handler) {
  const auto clean = [](const std::string& folder, const auto& isStateFile) {
    std::vector<FileStat> entries;
    if (!Os().ListDir(IncludeTrailingPathDelimiter(folder), entries).ok()) return;
    for (const FileStat& entry : entries) {
      std::string base;
      uint32_t pid = 0;
      if (entry.isDir() || !SplitTempName(entry.name, base, pid)) continue;
      // A hard-link probe is over when the mods folder's lock is taken, also one of this
      // process that could not remove its files.
      const bool probe = base == LinkProbeName;
      if (!probe && !isStateFile(base)) continue;
      if (pid != Os().ProcessId() ? Os().ProcessRunning(pid) : !probe) continue;
      LogDeleteFile(IncludeTrailingPathDelimiter(folder) + entry.name);
    }
  };
  const auto settings = [](const std::string& base) {
    return SameTextAscii(base, Settings::FileName);
  };
  clean(handler.RootPath, settings);
  clean(handler.SourceRoot, [&](const std::string& base) {
    return settings(base) || base == ExtractFileName(JournalPath(handler.SourceRoot));
  });
  clean(handler.ModsLogPath, [](const std::string& base) {
    const std::string suffix = " install.log";
    return base.size() > suffix.size() &&
           base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
}

namespace {

// A record for a mod whose folder is gone: enough to put back what its journal names.
ModsRec& RecordFor(TModsHandler& handler, const std::string& name, ModsRec& stray) {
  const int32_t index = handler.FindMod(name);
  if (index >= 0) return handler.AllMods[static_cast<size_t>(index)];
  stray.Name = name;
  stray.SourceFP = handler.SourceRoot + name + PathDelim;
  stray.LogFile = InstallLogFile(handler, name);
  return stray;
}

}  // namespace

int32_t TModsHandler::Recover() {
  Journal journal;
  if (!ReadJournal(SourceRoot, journal)) return 0;
  KeptConflicts->Drop();
  // The journal, not this run's memory, says which stamps were still to be stored.
  PendingStamps.clear();
  const std::string& name = journal.mod;
  SendLog("Recovering: an interrupted " + journal.op + " of " + name);

  // This run's temporary files must be found too, should it be killed in turn.
  journal.pids.push_back(Os().ProcessId());
  WriteJournal(SourceRoot, journal);

  // Temporary files the interrupted runs were writing are never taken for a mod's files.
  std::set<std::string> folders;
  if (journal.op == JournalOp::Activate) {
    for (const JournalFile& file : journal.files) folders.insert(ExtractFilePath(file.rel));
  }
  for (const uint32_t pid : journal.pids) {
    RemoveTempFilesOf(SourceRoot + name, pid, true);
    RemoveTempFilesOf(SourceRoot, pid, false);
    RemoveTempFilesOf(ModsLogPath, pid, false);
    for (const std::string& folder : folders) RemoveTempFilesOf(ActivePath + folder, pid, false);
  }

  // Mods that earlier activations of the same command made active: their install logs are
  // on disk, or their lines are here when they were not flushed; their stamps are perhaps
  // not stored yet.
  if (!journal.done.empty()) {
    TIniFile ini(SettingsFile);
    for (const JournalStamp& done : journal.done) {
      SendLog("Recovering: the activation of " + done.mod + " had finished");
      // Durable before the stamps are, which the settings file stores at its release.
      if (!done.log.empty()) SaveInstallLog(InstallLogFile(*this, done.mod), done.log);
      ini.WriteInteger(Settings::ModsSection, done.mod, static_cast<int32_t>(done.stamp));
      if (const int32_t index = FindMod(done.mod); index >= 0) {
        AllMods[static_cast<size_t>(index)].Status = done.stamp;
      }
    }
    ini.Release();
  }

  ModsRec stray;
  ModsRec& mod = RecordFor(*this, name, stray);
  if (journal.op == JournalOp::Activate) {
    if (mod.Active()) {
      SendLog("Recovering: the activation of " + name + " had finished");
    } else {
      SendLog("Recovering: undoing the activation of " + name);
      UndoActivation(*this, mod, journal, true);
    }
  } else if (journal.op == JournalOp::Deactivate) {
    if (!mod.Active()) {
      SendLog("Recovering: the deactivation of " + name + " had finished");
    } else {
      SendLog("Recovering: finishing the deactivation of " + name);
      FinishRemoval(*this, mod, journal, true);
    }
  } else if (journal.op == JournalOp::Update) {
    if (!mod.Active() || mod.Status != journal.stamp) {
      SendLog("Recovering: the update of " + name + " had finished");
    } else {
      SendLog("Recovering: finishing the update of " + name);
      RunUpdate(*this, mod, journal, true);
    }
  } else if (journal.op == JournalOp::Rename) {
    if (DirectoryExists(SourceRoot + journal.to) && !DirectoryExists(SourceRoot + name)) {
      SendLog("Recovering: finishing the rename of " + name + " to " + journal.to);
      MoveModSettings(SettingsFile, name, journal.to);
    } else {
      SendLog("Recovering: " + name + " keeps its name");
    }
  } else if (journal.op == JournalOp::Delete) {
    if (PathExists(SourceRoot + name)) {
      SendLog("Recovering: finishing the deletion of " + name);
      DeleteModFolder(SettingsFile, SourceRoot + name, name);
    }
  } else {
    SendLog("Recovering: unknown operation \"" + journal.op + "\", nothing done");
  }
  RemoveJournal(SourceRoot);
  SendLog("Recovering: done");
  ScanSource();
  return 1;
}
