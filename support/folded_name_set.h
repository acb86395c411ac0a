// A set of names compared without regard to case (as FoldCase folds them), for the tens
// of thousands of paths one operation may check: the folded names sit back to back in
// one buffer and are found through an open-addressed table, so that a name added costs
// no allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FoldedNameSet {
 public:
  // Room for names names of bytes bytes in all, so that adding them does not grow.
  void Reserve(size_t names, size_t bytes = 0);
  // Adds name; false when a name that folds alike was there already.
  bool Insert(std::string_view name);
  bool Contains(std::string_view name);
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t hash = 0;
    size_t offset = 0;  // in names_
    size_t length = 0;
  };
  // A slot holds the entry's index + 1 in its low bits and the high bits of its hash
  // above them; 0 is empty.
  static constexpr uint64_t kEmpty = 0;
  static constexpr uint64_t kIndexBits = 0xFFFFFFFFull;
  static uint64_t SlotValue(uint64_t hash, size_t index) {
    return (hash & ~kIndexBits) | (static_cast<uint64_t>(index) + 1);
  }

  // The slot that holds the folded name in scratch_, or the empty slot where it would go.
  size_t SlotOf(uint64_t hash) const;
  void Grow();

  std::string names_;            // the folded names, back to back
  std::vector<Entry> entries_;   // in the order added
  std::vector<uint64_t> slots_;  // a power of two in size, at most half full
  std::string scratch_;          // the name being looked up, folded
};
