// Which mod overrides which, file by file, from the install logs: the report of
// "korvane-cli conflicts" and of the window's conflict view.
#pragma once

#include <string>
#include <vector>

#include "engine/mods_handler.h"

// One mod over another: the files of lower that upper replaced or removed.
struct ModOverride {
  std::string upper;
  std::string lower;
  bool upperActive = true;
  std::vector<std::string> files;    // relative paths with backslashes, as install logs hold them
  std::vector<std::string> removed;  // files of lower that upper's removal markers took away
};

// Between the active mods, in the order they were activated: each mod's files checked
// against the files of the mods activated before it.
std::vector<ModOverride> ActiveOverrides(const TModsHandler& handler);

// What an inactive mod would override if it were activated now.
std::vector<ModOverride> WouldOverride(const TModsHandler& handler, const std::string& name);

// For one mod: when it is active, the pairs it stands in on either side (what it
// overrides, and what overrides it); when it is not, what it would override.
std::vector<ModOverride> ConflictsOf(const TModsHandler& handler, const std::string& name);
