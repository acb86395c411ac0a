// Deactivating a mod: its install log is replayed backwards, after game-folder changes
// were carried into the mod by its update flags.
#include <algorithm>

#include "engine/log_ops.h"
#include "engine/log_replay.h"
#include "engine/mod_sync.h"
#include "engine/mods_handler.h"
#include "support/ini_file.h"
#include "support/paths.h"
#include "support/prompts.h"

namespace {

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
  SourcePath = SourceRoot + fn + PathDelim;

  if (!mod.Deps.empty()) {
    ErrorBox(fn + " Can not be removed before " + ReplaceAll(mod.Deps, "\"\"", "\" & \""));
    return -1;
  }

  ReportUnsafeLines(mod.InstLog);
  SyncJournal journal;
  try {
    SyncModSource(*this, fn, true, journal);
    SendLog("Deactivating: " + fn);
    ReplayInstallLog(*this, mod);
  } catch (...) {
    // The mod stays active, its log listing exactly what it still has in place.
    StoreWhatRemains(mod, journal);
    throw;
  }

  CleanDirTree(BackupPath, false);
  StoreInstallLog(mod);
  // Only now that nothing of the mod is left in place may the mods it overrode go first.
  DropDependencies(fn);

  mod.Status = ModInactive;
  TIniFile ini(ModsIniFile);
  ini.DeleteKey("MODS", fn);
  ini.Release();
  return 0;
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
    ModRemove(name);
    ++count;
  }
  LastNowUTC = 0;
  return count;
}
