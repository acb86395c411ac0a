#include "support/name_cache.h"

#include <utility>

#include "support/paths.h"

size_t NameCache::Folder::FoldedHash::operator()(std::string_view name) const {
  return std::hash<std::string_view>{}(FoldCaseScratch(name));
}

bool NameCache::Folder::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  // Called where the hashes match, which is mostly the same name.
  if (a == b) return true;
  const std::string folded(FoldCaseScratch(a));
  return folded == FoldCaseScratch(b);
}

const std::string* NameCache::Folder::Find(std::string_view name) const {
  const auto it = names.find(name);
  return it == names.end() ? nullptr : &*it;
}

NameCache::NameCache(size_t maxNames, size_t maxFolders)
    : maxNames_(maxNames), maxFolders_(maxFolders == 0 ? 1 : maxFolders) {}

NameCache::Folder* NameCache::Get(std::string_view folder) {
  // The last folder asked for is the most recently used already.
  if (last_ != nullptr && last_->first == folder) return &last_->second.index;
  const auto it = folders_.find(folder);
  if (it == folders_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  last_ = &*it;
  return &it->second.index;
}

NameCache::Folder& NameCache::Put(const std::string& folder, Folder index) {
  Drop(folder);
  ++version_;
  names_ += index.names.size();
  uses_.push_front(folder);
  const auto it = folders_.try_emplace(folder).first;
  Entry& entry = it->second;
  entry.index = std::move(index);
  entry.use = uses_.begin();
  Trim(folder);
  last_ = &*it;
  return entry.index;
}

void NameCache::Drop(std::string_view folder) {
  const auto it = folders_.find(folder);
  if (it == folders_.end()) return;
  ++version_;
  names_ -= it->second.index.names.size();
  uses_.erase(it->second.use);
  if (&*it == last_) last_ = nullptr;
  folders_.erase(it);
}

void NameCache::Clear() {
  ++version_;
  folders_.clear();
  last_ = nullptr;
  uses_.clear();
  spellings_.clear();
  names_ = 0;
}

// Evicts the least recently used folders until the cache is within its bounds; the
// folder just stored stays even when it alone is over them.
void NameCache::Trim(const std::string& keep) {
  while ((names_ > maxNames_ || folders_.size() > maxFolders_) && folders_.size() > 1) {
    const std::string oldest = uses_.back();
    if (oldest == keep) break;
    Drop(oldest);
  }
}

void NameCache::AddName(Folder& index, std::string_view name) {
  const auto [it, inserted] = index.names.emplace(name);
  if (inserted) {
    ++names_;
  } else if (*it != name) {
    index.ambiguous = true;
  }
}

bool NameCache::RemoveName(std::string_view folder, Folder& index, std::string_view name) {
  if (index.ambiguous) {
    Drop(folder);
    return false;
  }
  const auto it = index.names.find(name);
  if (it != index.names.end() && *it == name) {
    index.names.erase(it);
    --names_;
  }
  return true;
}

const std::string* NameCache::Spelling(const std::string& given) const {
  const auto it = spellings_.find(given);
  return it == spellings_.end() ? nullptr : &it->second;
}

void NameCache::RememberSpelling(const std::string& given, const std::string& stored) {
  // Few folders are written in another spelling than their own; a bound is still kept.
  if (spellings_.size() >= maxFolders_) spellings_.clear();
  spellings_[given] = stored;
}

void NameCache::ForgetSpelling(const std::string& given) { spellings_.erase(given); }
