#include "engine/conflict_index.h"

#include "support/paths.h"

ConflictIndex::ConflictIndex(const ModsArr& mods) {
  size_t lines = 0;
  for (const ModsRec& mod : mods) lines += mod.InstLog.size();
  byPath_.reserve(lines);
  for (size_t k = 0; k < mods.size(); ++k) {
    for (const std::string& line : mods[k].InstLog) {
      // Tagged lines name folders and backups, never a file of the mod.
      if (line.find('|') != std::string::npos) continue;
      std::vector<int32_t>& owners = byPath_[FoldCase(line)];
      if (owners.empty() || owners.back() != static_cast<int32_t>(k)) {
        owners.push_back(static_cast<int32_t>(k));
      }
    }
  }
}

const std::vector<int32_t>* ConflictIndex::Find(const std::string& path) const {
  const auto it = byPath_.find(FoldCase(path));
  return it == byPath_.end() ? nullptr : &it->second;
}
