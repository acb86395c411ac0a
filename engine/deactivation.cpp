// Deactivating a mod: its install log is replayed backwards, after game-folder changes
// were carried into the mod by its update flags.
#include <algorithm>

#include "engine/command_journal.h"
#include "engine/conflict_index.h"
#include "engine/journal.h"
#include "engine/journaled_ops.h"
#include "engine/log_ops.h"
#include "engine/log_replay.h"
#include "engine/mod_sync.h"
#include "engine/mods_handler.h"
#include "engine/settings_names.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/prompts.h"

namespace {

// The logged files that are gone from the game folder before anything moves: the ones the
// user deleted there.
std::vector<std::string> GonePaths(const TModsHandler& handler, const ModsRec& mod,
                                   LineGate& gate) {
  std::vector<std::string> gone;
  std::string path;
  for (const std::string& line : mod.InstLog) {
    if (gate.Kind(line, path) == LogLineKind::Plain && !FileExists(handler.ActivePath + path)) {
      gone.push_back(path);
    }
  }
  return gone;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

int32_t TModsHandler::ModRemove(const std::string& fn) {
  ModIndex = FindMod(fn);
  if (ModIndex < 0 || !AllMods[ModIndex].Active()) return 0;
  ModsRec& mod = AllMods[ModIndex];
  SourcePath = SourceRoot + fn + PathDelim;  // for readers; nothing here reads it
  if (!MayWorkOn(mod)) return -1;

  if (!mod.Deps.empty()) {
    ErrorBox(fn + " Can not be removed before " + ReplaceAll(mod.Deps, "\"\"", "\" & \""));
    return -1;
  }
  HeldNames held;

  Journal journal;
  journal.op = JournalOp::Deactivate;
  journal.mod = fn;
  journal.pids = {Os().ProcessId()};
  journal.stamp = mod.Status;
  LineGate gate(*this, SourceRoot + fn + PathDelim, true);
  for (const std::string& path : BackedPaths(*this, mod, gate)) journal.backed.push_back(path);
  if (mod.Flags & ModFlag::RemoveDeleted) journal.gone = GonePaths(*this, mod, gate);
  BeginOperation(*this, journal);
  KeptConflicts->Detach(AllMods, static_cast<size_t>(ModIndex));
  try {
    // The folders the first look found are not asked about again.
    FinishRemoval(*this, mod, journal, false, &gate);
  } catch (...) {
    KeptConflicts->Drop();
    throw;
  }
  KeptConflicts->Attach(AllMods, static_cast<size_t>(ModIndex));
  EndOperation(*this);
  return 0;
}

void FinishRemoval(TModsHandler& handler, ModsRec& mod, Journal& journal, bool resumed,
                   const LineGate* known) {
  const std::string& fn = mod.Name;
  const std::string source = handler.SourceRoot + fn + PathDelim;
  SyncJournal sync;
  std::vector<std::string> restored;  // the backups the replay may move back
  try {
    if (journal.Reached(JournalStep::Synced)) {
      mod.InstLog = journal.lines;
    } else if (mod.Flags & ModFlag::AnyUpdate) {
      // Files the interrupted run moved into the mod are gone from the game folder: taken
      // for files the user deleted there, they would be deleted from the mod as well.
      const std::unordered_set<std::string> gone = FoldedSet(journal.gone);
      if (resumed) sync.deletable = &gone;
      SyncModSource(handler, mod, true, sync);
      journal.steps.push_back(JournalStep::Synced);
      journal.lines = mod.InstLog;
      WriteJournal(handler.SourceRoot, journal);
    }
    SendLog("Deactivating: " + fn);
    restored = journal.backed;
    std::string path;
    for (const std::string& line : mod.InstLog) {
      if (ClassifyLogLine(line, path) == LogLineKind::RemFile) restored.push_back(path);
    }
    LineGate gate(handler, source, false, known);
    ReplayInstallLog(handler, mod, source, FoldedSet(journal.backed), gate);
  } catch (...) {
    // The mod stays active, its log listing exactly what it still has in place. The
    // journal stays too: files the worker moved into the mod are gone from the game
    // folder, and a deactivation begun afresh would take them for files the user deleted
    // there. The next command or start finishes this one instead.
    StoreWhatRemains(mod, sync);
    throw;
  }

  CleanBackupFolders(handler, restored);
  StoreInstallLog(mod);
  // Only now that nothing of the mod is left in place may the mods it overrode go first.
  handler.DropDependencies(fn);

  mod.Status = ModInactive;
  TIniFile ini(handler.SettingsFile);
  ini.DeleteKey(Settings::ModsSection, fn);
  ini.Release();
}

int32_t TModsHandler::ModRemoveAll() {
  Sort();
  // Names first: each removal changes records, never their order.
  TStringList active;
  for (const ModsRec& mod : AllMods) {
    if (mod.Active()) active.push_back(mod.Name);
  }
  int32_t count = 0;
  for (const std::string& name : active) {
    // Between two mods is a point where stopping leaves everything whole.
    CheckCancel();
    ModRemove(name);
    ++count;
  }
  LastNowUTC = 0;
  return count;
}
