// The plain install-log lines of all mods, indexed by their case-folded path, so that the
// conflict check of an activation costs one lookup per file instead of a search of every
// log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

  // The lines of mod k enter or leave the index (lines as they are, or were, in its log).
  void Add(int32_t k, const TStringList& lines);
  void Remove(int32_t k, const TStringList& lines);

 private:
  std::unordered_map<std::string, std::vector<int32_t>> byPath_;
};

// The conflict index kept from one operation to the next, so that activating many mods
// in a row does not index every active mod's log again for each of them. Activation and
// deactivation tell it which mod's log they changed; any other change of the records (a
// scan, an update, a reordering) is noticed by the records' fingerprints, and the index is
// then built afresh. Nothing is kept before the first activation asks for it, and a
// changed log is indexed only when the index is asked for again.
class KeptConflictIndex {
 public:
  // An index that describes mods, the kept one when it still does.
  std::shared_ptr<const ConflictIndex> For(const ModsArr& mods);
  // The log of mods[k] changed from prior to what it holds now, nothing else did. The index
  // follows when it was valid before the change, else it is dropped.
  void Changed(const ModsArr& mods, size_t k, const TStringList& prior);
  // The log of mods[k] is about to change (Detach) and has changed (Attach), as Changed
  // does without a copy of the old lines. A failure between the two calls Drop.
  void Detach(const ModsArr& mods, size_t k);
  void Attach(const ModsArr& mods, size_t k);
  void Drop();

 private:
  // What tells that a record's log is the one indexed: its name in that slot, its state
  // and its log's length and storage. Every way the engine changes a log that is not
  // reported here moves one of them (a reload, a line added or taken away).
  struct Print {
    std::string name;
    uint32_t status = 0;
    size_t lines = 0;
    const std::string* data = nullptr;
  };
  static Print PrintOf(const ModsRec& mod);
  // PrintOf(mod) == print, without making a copy of the name: asked of every record for
  // every activation.
  static bool Matches(const Print& print, const ModsRec& mod);
  bool Describes(const ModsArr& mods, size_t except) const;

  bool IsPending(size_t k) const;

  std::shared_ptr<ConflictIndex> index_;
  std::vector<Print> prints_;
  std::vector<size_t> pending_;  // records whose lines are still to be added
  size_t detached_ = SIZE_MAX;   // the record between Detach and Attach
};
