// The update worker, with a record of the files it adopted, so that an operation that
// ends in an error can leave out of the install log the adopted files that never reached
// the mod folder (their game copy must not be deleted by a later deactivation).
#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include "engine/mods_handler.h"

struct SyncJournal {
  std::unordered_set<std::string> adopted;  // lines appended for game files
  std::unordered_set<std::string> settled;  // of those, the ones now in the mod folder
  // Folded paths whose mod copy may be deleted because the game file is gone; null: any.
  // A resumed deactivation names the files that were gone before it began: the others
  // were moved into the mod by the interrupted run.
  const std::unordered_set<std::string>* deletable = nullptr;
};

// ModSyncSource for mod. decided, when set, is called once the lines the worker adds are
// known and before it copies or moves any file for them.
void SyncModSource(TModsHandler& handler, ModsRec& mod, bool removal,
                   SyncJournal& journal, const std::function<void()>& decided = {});

// After an error part-way: drops the adopted lines whose files are not in the mod folder
// and saves the log, so that it lists exactly what the mod has in place. A failure to save
// is logged, not thrown: the error being handled is the one to report. False then.
bool StoreWhatRemains(ModsRec& mod, const SyncJournal& journal);
