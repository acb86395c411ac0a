// What an activation, deactivation or update would change, found by looking only: the
// front ends' dry runs and their report of which mod overrides which. These functions
// follow the rules of the operations themselves (activation.cpp, update.cpp,
// log_replay.cpp) but change neither the disk nor the handler.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/mods_handler.h"

enum class PlannedKind {
  // Activation
  NewFolder,       // a game folder it creates
  Add,             // a file where the game folder has none
  Replace,         // a game file, which goes to the backup folder first
  Override,        // a file that install logs of other mods list (owners), backed up first
  RemoveGameFile,  // a removal marker's target, moved to the backup folder
  Marker,          // a conflict marker: recorded in the install log, never placed
  Skip,            // a file of the mod that is not placed (note: why)
  Blocked,         // the activation would stop here with an error, before any change
  // Update, and the update a deactivation begins with (update flags)
  IntoMod,           // the game copy goes into the mod: copied, or moved when deactivating
  Adopt,             // a new file of the game folder becomes the mod's
  DeleteFromMod,     // gone from the game folder, so deleted from the mod
  DeleteBackupFile,  // a file in the game folder that matches the backup mask, deleted
  NewModFolder,      // a new game folder, made in the mod as well
  DeleteModFolder,   // a folder of the mod whose game folder is gone, deleted from the mod
  // Deactivation, and the restore pass of an update
  Delete,          // the mod's file leaves the game folder
  Restore,         // the file the mod replaced comes back from the backup folder
  Keep,            // not the file the mod placed: it stays, and so does its backup
  RestoreRemoved,  // a game file the mod removed comes back
  RemoveFolder,    // a game folder the mod created, removed when empty
};

struct PlannedChange {
  PlannedKind kind;
  std::string rel;  // relative to the game folder (the mod folder for *ModFolder kinds)
  std::vector<std::string> owners;  // the mods whose install logs list rel, earliest first
  std::string note;                 // Skip and Blocked: why
};

struct Preview {
  std::vector<PlannedChange> changes;
  // Activation: the mod's files that install logs of other mods list; the activation
  // asks first when there are any.
  int32_t conflictFiles = 0;
  // Deactivation: the mods activated later over this one, which must go first.
  std::vector<std::string> blockers;
  // Activation of an active mod, deactivation or update of an inactive one.
  bool nothingToDo = false;
};

// What the activations previewed so far in one command would leave, so that the next
// mod of the same command is previewed against it. Keys are folded relative paths.
struct ActivationPlan {
  std::unordered_map<std::string, std::string> logged;  // path -> the mod whose log lists it
  std::unordered_set<std::string> placed;               // files that would stand there
  std::unordered_set<std::string> removed;              // game files that would be gone
  std::unordered_set<std::string> folders;              // game folders that would exist
};

// What the deactivations previewed so far in one command would leave.
struct DeactivationPlan {
  std::vector<std::string> gone;  // the mods deactivated
  // Folded relative path -> the file that would then stand at that game path (a backup
  // that went back), or empty when none would. Paths not here are as they are now.
  std::unordered_map<std::string, std::string> files;
};

// plan, when given, holds what earlier mods of the same command would do and receives
// what this one would.
Preview PreviewActivation(const TModsHandler& handler, const std::string& name,
                          ActivationPlan* plan = nullptr);
// The same for deactivations. New files of the game folder that the update flags would
// adopt are looked for in the game folder as it is now.
Preview PreviewDeactivation(const TModsHandler& handler, const std::string& name,
                            DeactivationPlan* plan = nullptr);
Preview PreviewUpdate(const TModsHandler& handler, const std::string& name);

// The mod names in a dependency value ("A""B"), in order.
std::vector<std::string> ParseQuotedNames(const std::string& value);
