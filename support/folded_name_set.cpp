/*
 * Folds each name into scratch_, hashes the folded text and probes the slot table linearly from
 * the hash; SlotOf compares against scratch_, so every caller fills scratch_ first. Insert grows
 * the table before adding, which keeps it at most half full so a probe always reaches an empty
 * slot.
 */
#include "support/folded_name_set.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "support/paths.h"

void FoldedNameSet::Reserve(size_t names, size_t bytes) {
  names_.reserve(bytes);
  entries_.reserve(names);
  // For 100 names: 100 * 2 + 2 = 202, rounded up to 256 slots.
  const size_t wanted = std::bit_ceil(names * 2 + 2);
  if (wanted > slots_.size()) {
    slots_.resize(wanted);
    // Positions depend on the table size, so every entry is placed again from its stored hash.
    std::fill(slots_.begin(), slots_.end(), kEmpty);
    for (size_t i = 0; i < entries_.size(); ++i) {
      size_t at = entries_[i].hash & (slots_.size() - 1);
      while (slots_[at] != kEmpty) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = SlotValue(entries_[i].hash, i);
    }
  }
}

size_t FoldedNameSet::SlotOf(uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  const uint64_t tag = SlotValue(hash, 0) & ~kIndexBits;
  while (true) {
    const uint64_t held = slots_[at];
    if (held == kEmpty) return at;
    // The hash's high bits in the slot spare a look at the entry for most other names.
    if ((held & ~kIndexBits) == tag) {
      // Slots hold index + 1, since 0 marks empty.
      const Entry& entry = entries_[(held & kIndexBits) - 1];
      if (entry.hash == hash && entry.length == scratch_.size() &&
          names_.compare(entry.offset, entry.length, scratch_) == 0) {
        return at;
      }
    }
    at = (at + 1) & mask;
  }
}

void FoldedNameSet::Grow() { Reserve(entries_.size() * 2 + 8, names_.size() * 2); }

bool FoldedNameSet::Insert(std::string_view name) {
  // On an empty set: (0 + 1) * 2 > 0, so Grow asks for 8 names, giving bit_ceil(18) = 32 slots.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  scratch_.clear();
  AppendFolded(scratch_, name);
  const uint64_t hash = std::hash<std::string_view>()(scratch_);
  const size_t at = SlotOf(hash);
  if (slots_[at] != kEmpty) return false;
  slots_[at] = SlotValue(hash, entries_.size());
  entries_.push_back({hash, names_.size(), scratch_.size()});
  names_ += scratch_;
  return true;
}

bool FoldedNameSet::Contains(std::string_view name) {
  // With no slots the mask would wrap and SlotOf would index an empty vector.
  if (slots_.empty()) return false;
  scratch_.clear();
  AppendFolded(scratch_, name);
  const size_t at = SlotOf(std::hash<std::string_view>()(scratch_));
  return slots_[at] != kEmpty;
}
