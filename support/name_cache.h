// The memory behind a case-insensitive lookup on a case-sensitive file system: for each
// folder read, its names folded to one case with the name as stored, and for folders
// found in another spelling, that spelling. The OS layer does the reading and decides
// when an index still describes its folder; this class only keeps what it was given, in
// a bounded amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// What identifies a folder's state on disk: the same folder (device, inode) whose
// last-write time has not moved holds the same names.
struct FolderStamp {
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FolderStamp&) const = default;
};

class NameCache {
 public:
  struct Folder {
    FolderStamp stamp;
    bool racy = false;        // read so soon after a change that a later one may not show
    bool ambiguous = false;   // two names fold alike: a removal cannot be followed
    bool stampStale = false;  // changed by us since the stamp was taken
    uint64_t checkedIn = 0;   // when the folder was last seen to match (the layer's count)
    // The names as stored, found without regard to case: each is hashed and compared as
    // FoldCase folds it, so a folder's names are not held twice.
    struct FoldedHash {
      using is_transparent = void;
      size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
      using is_transparent = void;
      bool operator()(std::string_view a, std::string_view b) const;
    };
    std::unordered_set<std::string, FoldedHash, FoldedEqual> names;

    // The stored name that matches name without regard to case, or nullptr.
    const std::string* Find(std::string_view name) const;
  };

  // Keeps at most maxNames names and maxFolders folders; beyond either, the folders used
  // least recently go first.
  explicit NameCache(size_t maxNames = 1 << 20, size_t maxFolders = 1 << 16);
  NameCache(const NameCache&) = delete;
  NameCache& operator=(const NameCache&) = delete;

  // The index of folder, or nullptr; a hit counts as a use.
  Folder* Get(std::string_view folder);
  // Stores the index of folder, replacing any, and returns it.
  Folder& Put(const std::string& folder, Folder index);
  void Drop(std::string_view folder);
  void Clear();

  // A name added to or removed from a cached folder, as the layer made the change. A
  // removal from an ambiguous folder cannot tell which twin went: the folder is dropped
  // and false returned (index is then gone).
  void AddName(Folder& index, std::string_view name);
  bool RemoveName(std::string_view folder, Folder& index, std::string_view name);

  size_t FolderCount() const { return folders_.size(); }
  // Moves whenever a folder's index is stored, dropped or evicted: a pointer to an index
  // taken at one version is still valid at the same version.
  uint64_t Version() const { return version_; }
  size_t NameCount() const { return names_; }

  // Folder paths as given -> as stored, for folders found in another spelling.
  const std::string* Spelling(const std::string& given) const;
  void RememberSpelling(const std::string& given, const std::string& stored);
  void ForgetSpelling(const std::string& given);

 private:
  struct Entry {
    Folder index;
    std::list<std::string>::iterator use;  // its place in uses_
  };
  void Trim(const std::string& keep);
  // Looked up by view as well: a folder is most often a part of a longer path.
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };
  using Folders = std::unordered_map<std::string, Entry, PathHash, std::equal_to<>>;

  size_t maxNames_;
  size_t maxFolders_;
  size_t names_ = 0;
  uint64_t version_ = 0;
  Folders folders_;
  // The folder last asked for: the files of one folder ask for it again and again.
  // (Elements stay where they are when the table grows; iterators need not.)
  Folders::value_type* last_ = nullptr;
  std::list<std::string> uses_;  // most recently used first
  std::unordered_map<std::string, std::string> spellings_;
};
