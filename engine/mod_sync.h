// The update worker, with a record of the files it adopted, so that an operation that
// ends in an error can leave out of the install log the adopted files that never reached
// the mod folder (their game copy must not be deleted by a later deactivation).
#pragma once

#include <string>
#include <unordered_set>

#include "engine/mods_handler.h"

struct SyncJournal {
  std::unordered_set<std::string> adopted;  // lines appended for game files
  std::unordered_set<std::string> settled;  // of those, the ones now in the mod folder
};

// ModSyncSource for the mod at handler.ModIndex.
void SyncModSource(TModsHandler& handler, const std::string& fn, bool removal,
                   SyncJournal& journal);

// Drops the adopted lines whose files are not in the mod folder.
void DropUnsettledAdoptions(TStringList& lines, const SyncJournal& journal);
