/*
 * Maps each case-folded install-log path to the ascending indices of the mods listing it, and
 * keeps that map across operations. ConflictIndex is built from all records, then patched by Add
 * and Remove. KeptConflictIndex checks every record against a stored fingerprint, rebuilds on any
 * mismatch, and drops the map when a report cannot be followed. Changed logs wait in pending_
 * until For is next called.
 */
#include "engine/conflict_index.h"

#include <algorithm>

#include "support/paths.h"

namespace {

// Tagged lines name folders and backups, never a file of the mod.
bool IsFileLine(const std::string& line) { return line.find('|') == std::string::npos; }

}  // namespace

// Here k only grows, so when one mod lists a path twice, that mod is already last in owners. The
// back() check therefore keeps each list ascending and without repeats.
ConflictIndex::ConflictIndex(const ModsArr& mods) {
  size_t lines = 0;
  for (const ModsRec& mod : mods) lines += mod.InstLog.size();
  byPath_.reserve(lines);
  for (size_t k = 0; k < mods.size(); ++k) {
    for (const std::string& line : mods[k].InstLog) {
      if (!IsFileLine(line)) continue;
      std::vector<int32_t>& owners = byPath_[FoldCaseScratch(line)];
      if (owners.empty() || owners.back() != static_cast<int32_t>(k)) {
        owners.push_back(static_cast<int32_t>(k));
      }
    }
  }
}

const std::vector<int32_t>* ConflictIndex::Find(const std::string& path) const {
  const auto it = byPath_.find(FoldCaseScratch(path));
  return it == byPath_.end() ? nullptr : &it->second;
}

void ConflictIndex::Add(int32_t k, const TStringList& lines) {
  for (const std::string& line : lines) {
    if (!IsFileLine(line)) continue;
    std::vector<int32_t>& owners = byPath_[FoldCaseScratch(line)];
    // A mod may rejoin below existing owners, so binary search finds its place, and a mod already
    // present is not inserted again.
    const auto at = std::lower_bound(owners.begin(), owners.end(), k);
    if (at == owners.end() || *at != k) owners.insert(at, k);
  }
}

void ConflictIndex::Remove(int32_t k, const TStringList& lines) {
  for (const std::string& line : lines) {
    if (!IsFileLine(line)) continue;
    const auto it = byPath_.find(FoldCaseScratch(line));
    if (it == byPath_.end()) continue;
    std::vector<int32_t>& owners = it->second;
    const auto at = std::lower_bound(owners.begin(), owners.end(), k);
    if (at != owners.end() && *at == k) owners.erase(at);
    // An emptied list is erased, so Find returns nullptr rather than an empty list.
    if (owners.empty()) byPath_.erase(it);
  }
}

KeptConflictIndex::Print KeptConflictIndex::PrintOf(const ModsRec& mod) {
  return {mod.Name, mod.Status, mod.InstLog.size(), mod.InstLog.data()};
}

bool KeptConflictIndex::Matches(const Print& print, const ModsRec& mod) {
  return print.data == mod.InstLog.data() && print.lines == mod.InstLog.size() &&
         print.status == mod.Status && print.name == mod.Name;
}

bool KeptConflictIndex::Describes(const ModsArr& mods, size_t except) const {
  // except skips the one record being reported, and SIZE_MAX skips none.
  if (!index_ || prints_.size() != mods.size()) return false;
  for (size_t k = 0; k < mods.size(); ++k) {
    if (k != except && !Matches(prints_[k], mods[k])) return false;
  }
  return true;
}

std::shared_ptr<const ConflictIndex> KeptConflictIndex::For(const ModsArr& mods) {
  // A record left detached, or any stale fingerprint, forces a full rebuild; otherwise the queued
  // records' current logs are added.
  if (detached_ != SIZE_MAX || !Describes(mods, SIZE_MAX)) {
    detached_ = SIZE_MAX;
    pending_.clear();
    index_ = std::make_shared<ConflictIndex>(mods);
    prints_.clear();
    prints_.reserve(mods.size());
    for (const ModsRec& mod : mods) prints_.push_back(PrintOf(mod));
    return index_;
  }
  for (const size_t k : pending_) index_->Add(static_cast<int32_t>(k), mods[k].InstLog);
  pending_.clear();
  return index_;
}

void KeptConflictIndex::Changed(const ModsArr& mods, size_t k, const TStringList& prior) {
  if (!index_) return;  // nothing kept, nothing to follow
  // Besides the other records matching, slot k must keep its name and prior must have the
  // fingerprinted length. A record already queued also drops the index.
  if (detached_ != SIZE_MAX || k >= mods.size() || !Describes(mods, k) ||
      prints_[k].name != mods[k].Name || prints_[k].lines != prior.size() || IsPending(k)) {
    Drop();
    return;
  }
  index_->Remove(static_cast<int32_t>(k), prior);
  // The new lines are indexed when the index is next asked for: a command that ends here
  // never pays for them.
  pending_.push_back(k);
  prints_[k] = PrintOf(mods[k]);
}

void KeptConflictIndex::Detach(const ModsArr& mods, size_t k) {
  if (!index_) return;
  if (detached_ != SIZE_MAX || k >= mods.size() || !Describes(mods, SIZE_MAX)) {
    Drop();
    return;
  }
  // A queued record has no lines in the index, so taking it off the queue is enough; otherwise its
  // log, checked by Describes, is removed.
  if (IsPending(k)) {
    std::erase(pending_, k);  // its lines never went in
  } else {
    index_->Remove(static_cast<int32_t>(k), mods[k].InstLog);
  }
  detached_ = k;
}

void KeptConflictIndex::Attach(const ModsArr& mods, size_t k) {
  if (!index_) return;
  // Only the detached record may differ from its fingerprint, and it must keep its name.
  if (detached_ != k || !Describes(mods, k) || prints_[k].name != mods[k].Name) {
    Drop();
    return;
  }
  pending_.push_back(k);
  prints_[k] = PrintOf(mods[k]);
  detached_ = SIZE_MAX;
}

void KeptConflictIndex::Drop() {
  index_.reset();
  prints_.clear();
  pending_.clear();
  detached_ = SIZE_MAX;
}

bool KeptConflictIndex::IsPending(size_t k) const {
  return std::find(pending_.begin(), pending_.end(), k) != pending_.end();
}
