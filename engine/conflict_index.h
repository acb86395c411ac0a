// The plain install-log lines of all mods, indexed by their case-folded path, so that the
// conflict check of an activation costs one lookup per file instead of a search of every
// log line.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/mods_handler.h"

class ConflictIndex {
 public:
  explicit ConflictIndex(const ModsArr& mods);

  // The indices in AllMods of the mods whose logs list the path (case ignored), in
  // ascending order and each once; nullptr when none does.
  const std::vector<int32_t>* Find(const std::string& path) const;

 private:
  std::unordered_map<std::string, std::vector<int32_t>> byPath_;
};
