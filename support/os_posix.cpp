// The POSIX OS layer: Windows file-system behaviour on a case-sensitive file system.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/name_cache.h"
#include "support/os.h"
#include "support/paths.h"

namespace {

constexpr const char* DosAttribName = "user.DOSATTRIB";
constexpr uint32_t DosBits = FileAttr::Hidden | FileAttr::System;
// File times are stamped from a coarse clock (one tick is a few milliseconds). A folder
// read within this span of its last change may change again without its time moving,
// so such an index is read once more before a lookup trusts it.
constexpr int64_t RacyWindowNs = 20'000'000;

// Nanoseconds since 1970 hold times from 1677 to 2262; a file time outside that span
// (it happens: files stamped in the year 2300) saturates to the limit instead of
// overflowing, and the listing takes a limit as an unknown time.
int64_t MtimeNs(const struct stat& st) {
  constexpr int64_t maxSecs = INT64_MAX / 1'000'000'000 - 1;
  const int64_t secs = static_cast<int64_t>(st.st_mtim.tv_sec);
  if (secs > maxSecs) return INT64_MAX;
  if (secs < -maxSecs) return INT64_MIN;
  return secs * 1'000'000'000 + st.st_mtim.tv_nsec;
}

int64_t CoarseNowNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The folder part of a path without its trailing delimiter ("." for a bare name, "/" for
// an entry of the root), and the last component, as views of path (which must outlive
// them). True when path ended in a delimiter.
bool SplitParentView(const std::string& path, std::string_view& parent, std::string_view& name) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const bool trailing = end < path.size();
  const size_t pos = path.rfind('/', end - 1);
  const std::string_view whole(path);
  if (end == 0 || pos == std::string::npos) {
    parent = ".";
    name = whole.substr(0, end);
  } else if (pos == 0) {
    parent = "/";
    name = whole.substr(1, end - 1);
  } else {
    parent = whole.substr(0, pos);
    name = whole.substr(pos + 1, end - pos - 1);
  }
  return trailing;
}

// SplitParentView, copied out.
bool SplitParent(const std::string& path, std::string& parent, std::string& name) {
  std::string_view parentView, nameView;
  const bool trailing = SplitParentView(path, parentView, nameView);
  parent.assign(parentView);
  name.assign(nameView);
  return trailing;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  if (folder.back() != '/') path += '/';
  path += name;
  return path;
}

OsError Errno() { return OsError{errno != 0 ? errno : EIO}; }

OsError WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

// Reads the DOS attribute bits stored by Wine ("0x22") or Samba ("0x22" followed by a
// NUL and a binary record). Returns false when there is no usable value.
bool ReadDosAttrib(const std::string& path, uint32_t& bits) {
  char buffer[256];
  const ssize_t len = lgetxattr(path.c_str(), DosAttribName, buffer, sizeof buffer);
  if (len < 3 || buffer[0] != '0' || (buffer[1] != 'x' && buffer[1] != 'X')) return false;
  uint32_t value = 0;
  const auto [stop, error] = std::from_chars(buffer + 2, buffer + len, value, 16);
  if (error != std::errc() || stop == buffer + 2) return false;
  bits = value;
  return true;
}

// Calls visit(entry) for each entry of the open folder fd but "." and "..", in the order
// the file system gives them, until visit returns false. Returns 0 or the reason the
// folder could not be read.
template <class Visit>
int ReadEntries(int fd, Visit visit) {
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      if (!visit(*entry)) return 0;
    }
  }
}

bool IsDotName(const std::string& name) {
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

// Fills a FileStat of a regular file from lstat data, without its DOS attribute bits
// (a dot name is still hidden).
void FillFileStat(const struct stat& st, FileStat& out) {
  uint32_t attribs = FileAttr::Archive;
  if ((st.st_mode & S_IWUSR) == 0) attribs |= FileAttr::ReadOnly;
  if (IsDotName(out.name)) attribs |= FileAttr::Hidden;
  out.attribs = attribs;
  out.size = static_cast<int64_t>(st.st_size);
  out.mtimeNs = MtimeNs(st);
  out.volume = static_cast<uint64_t>(st.st_dev);
  out.fileId = static_cast<uint64_t>(st.st_ino);
}

// Fills a FileStat from lstat data. path is used for the extended attribute and, for a
// link, to learn whether it points to a folder.
void FillStat(const std::string& path, const std::string& name, const struct stat& st,
              FileStat& out) {
  uint32_t attribs = 0;
  int64_t size = 0;
  if (S_ISLNK(st.st_mode)) {
    attribs |= FileAttr::ReparsePoint;
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      attribs |= FileAttr::Directory;
    }
  } else {
    if (S_ISDIR(st.st_mode)) {
      attribs |= FileAttr::Directory;
    } else if (S_ISREG(st.st_mode)) {
      attribs |= FileAttr::Archive;
      size = static_cast<int64_t>(st.st_size);
    } else {
      attribs |= FileAttr::Device;
    }
    if ((st.st_mode & S_IWUSR) == 0) attribs |= FileAttr::ReadOnly;
    uint32_t dos = 0;
    if (ReadDosAttrib(path, dos)) attribs |= dos & DosBits;
  }
  if (IsDotName(name)) attribs |= FileAttr::Hidden;
  out.attribs = attribs;
  out.size = size;
  out.mtimeNs = MtimeNs(st);
  out.volume = static_cast<uint64_t>(st.st_dev);
  out.fileId = static_cast<uint64_t>(st.st_ino);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class PosixOs final : public OsLayer {
 public:
  std::string Resolve(const std::string& path) override;
  OsError Stat(const std::string& path, FileStat& out) override;
  OsError StatFacts(const std::string& path, FileStat& out) override;
  OsError Probe(const std::string& path, uint32_t& kind) override;
  OsError ListDir(const std::string& dir, std::vector<FileStat>& out) override;
  OsError RealPath(const std::string& path, std::string& out) override;
  OsError CreateDir(const std::string& path) override;
  OsError RemoveDir(const std::string& path) override;
  OsError DeleteFile(const std::string& path) override;
  OsError Rename(const std::string& src, const std::string& dst, bool replace) override;
  OsError HardLink(const std::string& existing, const std::string& newName) override;
  OsError SetModTime(const std::string& path, int64_t mtimeNs) override;
  OsError SetAttribs(const std::string& path, uint32_t attribs) override;
  OsError ReadFile(const std::string& path, std::string& data) override;
  OsError ReadFileAt(const std::string& path, int64_t offset, size_t size,
                     std::string& data) override;
  OsError CopyContents(const std::string& src, const std::string& dst, bool& sourceFailed) override;
  OsError SameContents(const std::string& a, const std::string& b, bool& same) override;
  OsError CreateNewFile(const std::string& path, const std::string& data) override;
  OsError WriteFileAtomic(const std::string& path, const std::string& data) override;
  OsError WriteFileUnflushed(const std::string& path, const std::string& data) override;
  OsError AppendFile(const std::string& path, const std::string& data) override;
  OsError OverwriteFileAt(const std::string& path, int64_t offset,
                          const std::string& data) override;
  OsError FlushFolder(const std::string& path) override;
  OsError FlushFiles(const std::vector<std::string>& paths, std::string& failed) override;
  OsError TryLockFile(const std::string& path, intptr_t& handle) override;
  void UnlockFile(intptr_t handle) override;
  std::string CurrentDir() override;
  std::string TempFolder() override;
  OsError FreeSpace(const std::string& path, int64_t& bytes) override;
  int64_t NowUtcNs() override;
  uint32_t ProcessId() override;
  bool ProcessRunning(uint32_t pid) override;
  void OpenInFileBrowser(const std::string& path) override;
  void HoldNames(bool hold) override;
  OsError ListDirFor(const std::string& dir, std::vector<FileStat>& out, ListFacts facts) override;
  OsError HasEntries(const std::string& dir, bool& any) override;

 private:
  using FolderIndex = NameCache::Folder;

  // A change this layer makes in a folder: checked before and applied after, so the
  // cached index follows without re-reading the folder.
  class FolderChange {
   public:
    // entryPath stays as it is while the change lives: folder_ and name_ are views of it.
    FolderChange(PosixOs& os, const std::string& entryPath);
    void Added();
    void Removed();

   private:
    void Restamp();
    PosixOs& os_;
    std::string_view folder_;
    std::string_view name_;
    FolderIndex* index_ = nullptr;  // null when not cached or stale
  };

  // The cached index of folder when it still describes the folder, else null (and
  // dropped). A change of this layer's own may build on an index read just after a
  // change (racy); a lookup may not.
  FolderIndex* ValidIndex(std::string_view folder, bool acceptRacy);
  void NoteFolderStat(const std::string& folder, const struct stat& st);
  FolderIndex* Index(const std::string& folder);
  std::string ResolveName(const std::string& path);
  std::string ResolveCreating(const std::string& path, const std::string& srcResolved);
  std::string ResolvePath(const std::string& path, struct stat* st, int& error);
  std::string ResolveFolder(const std::string& folder, bool& remembered);
  std::string LookUp(const std::string& folder, const std::string& name, bool& folderFound);
  // WriteFileAtomic, or WriteFileUnflushed when not durable.
  OsError ReplaceWith(const std::string& path, const std::string& data, bool durable);

  // Counts the calls made to this layer. Within one call a folder's index is checked
  // against the disk once: one file operation asks about the same folder several times
  // (resolving a name, then changing the folder), microseconds apart. While names are
  // held the count stands still, so the check is made once for the whole operation.
  void NextCall() {
    if (holds_ == 0) ++call_;
  }
  // The index of a folder that was checked against the disk in this call (or hold), with
  // no syscall; nullptr when there is none.
  FolderIndex* CheckedIndex(std::string_view folder);
  // Whether path is known, from the folders checked in this hold, to be absent in every
  // spelling: some folder on its way lacks the next component. No syscall is made.
  bool HeldAbsent(const std::string& path);
  // Restamps the folders this layer changed while names were held.
  void RestampHeld();

  // A folder descriptor and a name in it, for the *at calls; AT_FDCWD and the whole path
  // where no folder is open.
  struct At {
    int fd = AT_FDCWD;
    std::string name;
  };
  // Where path is to be found: while names are held, its folder is opened once and kept,
  // so that each call on a file walks one component instead of the whole path (a walk of
  // many files works on few folders). keepFd stays open when the cache is trimmed. A
  // folder that cannot be opened leaves the call to the whole path, which then gives the
  // system's reason, so the cache never changes an answer.
  At OpenAt(const std::string& path, int keepFd = -1);
  // Drops the folder at path and every folder below it from the cache: this layer renamed
  // or removed it, so the path names another folder now, or none.
  void ForgetFolders(const std::string& path);
  void CloseFolders();
  int LstatAt(const std::string& path, struct stat& st);

  NameCache cache_;
  uint64_t call_ = 0;
  int holds_ = 0;
  std::vector<std::string> heldChanges_;  // folders changed while held, to restamp
  std::string heldFolder_;                // HeldAbsent's buffer
  // Moves whenever an index of cache_ may have become checked or unchecked (with the
  // cache's own version and call_, it tells when a remembered walk still holds).
  uint64_t checks_ = 0;
  // HeldAbsent's walks up from the two folders it was last asked about: the nearest
  // folder above (or the folder itself) with a checked index, and where the name to look
  // up in it lies in the path. The files of a folder, and the mod folder beside the game
  // folder, ask about the same folders file after file.
  struct HeldWalk {
    std::string folder;
    uint64_t call = 0;
    uint64_t version = 0;
    uint64_t checks = 0;
    const FolderIndex* index = nullptr;  // null: no folder on the way has one
    size_t nameBegin = 0;
    size_t nameEnd = 0;
    bool valid = false;
  };
  HeldWalk heldWalks_[2];
  int newestWalk_ = 0;
  const HeldWalk& WalkUp(const std::string& path, size_t slash);
  // While names are held: the folders open for the *at calls (path -> descriptor), and
  // those that would not open.
  std::map<std::string, int, std::less<>> folderFds_;
  std::unordered_set<std::string> unopenable_;
  // The two folders of folderFds_ asked for last: a copy or a link goes from one folder
  // to another, file after file. Emptied with folderFds_.
  struct RecentFolder {
    std::string folder;
    int fd = -1;
  };
  RecentFolder recent_[2];
  int newest_ = 0;  // which of recent_ was asked for last (no strings move on a hit)
  void ForgetRecent() { recent_[0].fd = recent_[1].fd = -1; }
  unsigned tempCounter_ = 0;  // numbers this process's temporary files
};

// --- case index ------------------------------------------------------------------------

namespace {

FolderStamp StampOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), MtimeNs(st)};
}

bool SameFolder(const struct stat& st, const FolderStamp& stamp) {
  return S_ISDIR(st.st_mode) && StampOf(st) == stamp;
}

}  // namespace

PosixOs::FolderIndex* PosixOs::ValidIndex(std::string_view folder, bool acceptRacy) {
  FolderIndex* index = cache_.Get(folder);
  if (index == nullptr) return nullptr;
  if (index->checkedIn == call_ && (acceptRacy || !index->racy)) return index;
  struct stat st {};
  if (::stat(std::string(folder).c_str(), &st) != 0 || !SameFolder(st, index->stamp) ||
      (index->racy && !acceptRacy)) {
    cache_.Drop(folder);
    return nullptr;
  }
  index->checkedIn = call_;
  ++checks_;
  return index;
}

PosixOs::FolderIndex* PosixOs::CheckedIndex(std::string_view folder) {
  FolderIndex* index = cache_.Get(folder);
  return index != nullptr && index->checkedIn == call_ && !index->racy ? index : nullptr;
}

bool PosixOs::HeldAbsent(const std::string& path) {
  if (holds_ == 0) return false;
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
  if (slash == std::string::npos || slash == 0) return false;  // the folder is "." or "/"
  const std::string_view name(path.data() + slash + 1, end - slash - 1);
  if (name.empty() || name == "." || name == "..") return false;
  const HeldWalk& walk = WalkUp(path, slash);
  if (walk.index == nullptr) return false;
  // The nearest folder with a checked index decides: it lacks the name (in every
  // spelling), or the entry may exist and the disk is asked.
  if (walk.nameBegin == 0) return walk.index->Find(name) == nullptr;
  return walk.index->Find(std::string_view(path.data() + walk.nameBegin,
                                           walk.nameEnd - walk.nameBegin)) == nullptr;
}

// The walk up from the folder path[0, slash), remembered while nothing it depends on moved.
const PosixOs::HeldWalk& PosixOs::WalkUp(const std::string& path, size_t slash) {
  const std::string_view start(path.data(), slash);
  const auto current = [&](const HeldWalk& walk) {
    return walk.valid && walk.call == call_ && walk.version == cache_.Version() &&
           walk.checks == checks_ && walk.folder == start;
  };
  for (const int i : {newestWalk_, 1 - newestWalk_}) {
    if (current(heldWalks_[i])) {
      newestWalk_ = i;
      return heldWalks_[i];
    }
  }
  newestWalk_ = 1 - newestWalk_;  // the older one makes room
  HeldWalk& walk = heldWalks_[newestWalk_];
  walk.folder.assign(start);
  walk.call = call_;
  walk.version = cache_.Version();
  walk.checks = checks_;
  walk.index = nullptr;
  walk.valid = true;
  // Up the path, a folder at a time, in one buffer. The first folder's name is the
  // caller's (nameBegin 0); above it, the component below the folder.
  std::string& folder = heldFolder_;
  size_t end = slash;
  size_t nameBegin = 0;
  size_t nameEnd = 0;
  size_t at = slash;
  while (true) {
    folder.assign(path, 0, at);
    if (folder == "." || folder == "/") return walk;
    if (const FolderIndex* index = CheckedIndex(folder)) {
      walk.index = index;
      walk.nameBegin = nameBegin;
      walk.nameEnd = nameEnd;
      return walk;
    }
    end = at;
    while (end > 1 && path[end - 1] == '/') --end;
    at = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    if (at == std::string::npos || at == 0) return walk;
    nameBegin = at + 1;
    nameEnd = end;
    const std::string_view name(path.data() + nameBegin, nameEnd - nameBegin);
    if (name.empty() || name == "." || name == "..") return walk;
  }
}

// The lstat of a folder (made while resolving a path below it) checks the folder's index
// as well, unless the folder is a symbolic link, whose own data says nothing of its target.
void PosixOs::NoteFolderStat(const std::string& folder, const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return;
  FolderIndex* index = cache_.Get(folder);
  if (index == nullptr) return;
  if (index->checkedIn == call_) return;  // checked already; held changes move no stamp
  if (!SameFolder(st, index->stamp)) {
    cache_.Drop(folder);
    return;
  }
  index->checkedIn = call_;
  ++checks_;
}

PosixOs::FolderIndex* PosixOs::Index(const std::string& folder) {
  if (FolderIndex* index = ValidIndex(folder, false)) return index;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return nullptr;
  FolderIndex index;
  struct stat st {};
  if (::fstat(dirfd(dir), &st) != 0) {
    ::closedir(dir);
    return nullptr;
  }
  index.stamp = StampOf(st);
  index.racy = CoarseNowNs() - index.stamp.mtimeNs < RacyWindowNs;
  index.checkedIn = call_;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const auto [it, inserted] = index.names.emplace(name);
    if (!inserted) index.ambiguous = true;
  }
  ::closedir(dir);
  return &cache_.Put(folder, std::move(index));
}

PosixOs::FolderChange::FolderChange(PosixOs& os, const std::string& entryPath) : os_(os) {
  SplitParentView(entryPath, folder_, name_);
  index_ = os_.ValidIndex(folder_, true);
}

void PosixOs::FolderChange::Restamp() {
  if (index_->racy) ++os_.checks_;
  index_->racy = false;
  if (os_.holds_ > 0) {
    // While names are held the folder is stamped once, when the hold ends.
    if (!index_->stampStale) os_.heldChanges_.emplace_back(folder_);
    index_->stampStale = true;
    return;
  }
  struct stat st {};
  if (::stat(std::string(folder_).c_str(), &st) != 0) {
    os_.cache_.Drop(folder_);
    return;
  }
  index_->stamp.mtimeNs = MtimeNs(st);
}

void PosixOs::FolderChange::Added() {
  if (index_ == nullptr) return;
  os_.cache_.AddName(*index_, name_);
  Restamp();
}

void PosixOs::FolderChange::Removed() {
  if (index_ == nullptr) return;
  if (!os_.cache_.RemoveName(folder_, *index_, name_)) return;
  Restamp();
}

void PosixOs::HoldNames(bool hold) {
  if (hold) {
    // A new count: each folder is checked against the disk once more, then trusted.
    if (holds_++ == 0) ++call_;
    return;
  }
  if (holds_ == 0 || --holds_ > 0) return;
  RestampHeld();
  // Outside a hold every call takes the whole path: a folder another program renamed or
  // replaced meanwhile is seen as it now is.
  CloseFolders();
  ++call_;
}

PosixOs::At PosixOs::OpenAt(const std::string& path, int keepFd) {
  At at;
  // Relative paths depend on the current folder, and a trailing delimiter on the kind of
  // entry: both keep the path as it is.
  const size_t slash = path.rfind('/');
  if (holds_ == 0 || path.empty() || path[0] != '/' || slash == 0 || slash + 1 == path.size() ||
      path.compare(slash + 1, std::string::npos, ".") == 0 ||
      path.compare(slash + 1, std::string::npos, "..") == 0) {
    at.name = path;
    return at;
  }
  const std::string_view folderView(path.data(), slash);
  at.name.assign(path, slash + 1);
  for (const int i : {newest_, 1 - newest_}) {
    if (recent_[i].fd >= 0 && recent_[i].folder == folderView) {
      newest_ = i;
      at.fd = recent_[i].fd;
      return at;
    }
  }
  auto it = folderFds_.find(folderView);
  if (it == folderFds_.end()) {
    std::string folder(folderView);
    if (unopenable_.count(folder) != 0) {
      at.name = path;
      return at;
    }
    constexpr size_t maxFolders = 64;
    if (folderFds_.size() >= maxFolders) {
      ForgetRecent();
      for (auto open = folderFds_.begin(); open != folderFds_.end();) {
        if (open->second == keepFd) {
          ++open;
          continue;
        }
        ::close(open->second);
        open = folderFds_.erase(open);
      }
    }
    // O_PATH: the descriptor only names the folder, for the *at calls; no read access is
    // needed, as none is for a call on the whole path.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (unopenable_.size() >= 4096) unopenable_.clear();
      unopenable_.insert(folder);
      at.name = path;
      return at;
    }
    it = folderFds_.emplace(std::move(folder), fd).first;
  }
  newest_ = 1 - newest_;  // the older one makes room
  recent_[newest_].folder.assign(folderView);
  recent_[newest_].fd = it->second;
  at.fd = it->second;
  return at;
}

void PosixOs::ForgetFolders(const std::string& path) {
  if (folderFds_.empty()) return;
  ForgetRecent();
  std::string_view key = path;
  while (key.size() > 1 && key.back() == '/') key.remove_suffix(1);
  for (auto it = folderFds_.lower_bound(key);
       it != folderFds_.end() && it->first.compare(0, key.size(), key) == 0;) {
    if (it->first.size() == key.size() || it->first[key.size()] == '/') {
      ::close(it->second);
      it = folderFds_.erase(it);
    } else {
      ++it;
    }
  }
}

void PosixOs::CloseFolders() {
  for (const auto& [folder, fd] : folderFds_) ::close(fd);
  folderFds_.clear();
  ForgetRecent();
  unopenable_.clear();
}

int PosixOs::LstatAt(const std::string& path, struct stat& st) {
  const At at = OpenAt(path);
  return ::fstatat(at.fd, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

void PosixOs::RestampHeld() {
  for (const std::string& folder : heldChanges_) {
    FolderIndex* index = cache_.Get(folder);
    if (index == nullptr || !index->stampStale) continue;
    // A folder made while held has no identity yet (0). It is let go rather than looked
    // at: a large activation makes thousands, and a later call that needs one of them
    // reads it again.
    if (index->stamp.ino == 0) {
      cache_.Drop(folder);
      continue;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        index->stamp.dev != static_cast<uint64_t>(st.st_dev) ||
        index->stamp.ino != static_cast<uint64_t>(st.st_ino)) {
      cache_.Drop(folder);
      continue;
    }
    index->stamp = StampOf(st);
    index->stampStale = false;
  }
  heldChanges_.clear();
}

std::string PosixOs::Resolve(const std::string& path) {
  NextCall();
  return ResolveName(path);
}

std::string PosixOs::ResolveName(const std::string& path) {
  int error = 0;
  return ResolvePath(path, nullptr, error);
}

// Resolves path. With st given, error is 0 when the result exists (st then holds its
// lstat data) or the reason it does not; without st, error means nothing.
std::string PosixOs::ResolvePath(const std::string& path, struct stat* st, int& error) {
  struct stat local {};
  struct stat& info = st != nullptr ? *st : local;
  error = ENOENT;
  if (path.empty()) return path;
  // A folder checked in this hold answers from memory: the name is there (in some
  // spelling) or it is not. (Views into path: this runs for every file.)
  FolderIndex* held = nullptr;
  std::string_view heldFolder, heldName;
  if (holds_ > 0 && path.back() != '/') {
    const size_t pos = path.rfind('/');
    if (pos != std::string::npos && pos != 0) {
      heldFolder = std::string_view(path).substr(0, pos);
      heldName = std::string_view(path).substr(pos + 1);
      if (heldName != "." && heldName != ".." && heldFolder != ".") {
        held = CheckedIndex(heldFolder);
      }
    }
  }
  if (held != nullptr && st == nullptr) {
    const std::string* stored = held->Find(heldName);
    return stored != nullptr ? JoinPath(heldFolder, *stored) : path;
  }
  if (LstatAt(path, info) == 0) {
    error = 0;
    return path;
  }
  error = errno != 0 ? errno : ENOENT;
  if (held != nullptr) {
    const std::string* stored = held->Find(heldName);
    if (stored == nullptr || *stored == heldName) return path;
    const std::string found = JoinPath(heldFolder, *stored);
    error = LstatAt(found, info) == 0 ? 0 : (errno ? errno : ENOENT);
    return found;
  }
  std::string folder, name;
  const bool trailing = SplitParent(path, folder, name);
  if (name.empty() || name == "." || name == "..") return path;
  bool remembered = false;
  std::string result = ResolveFolder(folder, remembered);
  bool folderFound = true;
  std::string actual = LookUp(result, name, folderFound);
  if (!folderFound && remembered) {
    // The folder remembered in another spelling has gone: look it up afresh.
    cache_.ForgetSpelling(folder);
    result = ResolveFolder(folder, remembered);
    actual = LookUp(result, name, folderFound);
  }
  if (st != nullptr && !actual.empty()) {
    error = LstatAt(JoinPath(result, actual), info) == 0 ? 0 : (errno ? errno : ENOENT);
  }
  if (result == "." && folder == "." && path.rfind("./", 0) != 0) result.clear();
  result = JoinPath(result, actual.empty() ? name : actual);
  if (trailing) result += '/';
  // A name that is not in its folder's index: the path as written was looked at above;
  // another spelling of its folder is looked at here.
  if (st != nullptr && actual.empty() && result != path) {
    error = ::lstat(result.c_str(), &info) == 0 ? 0 : (errno ? errno : ENOENT);
  }
  return result;
}

// The on-disk name of the entry of folder that matches name without regard to case, or
// "" when there is none.
std::string PosixOs::LookUp(const std::string& folder, const std::string& name, bool& folderFound) {
  FolderIndex* index = Index(folder);
  folderFound = index != nullptr;
  if (index == nullptr) return std::string();
  const std::string* stored = index->Find(name);
  return stored == nullptr ? std::string() : *stored;
}

// A folder path (no trailing delimiter) as it is on disk. Folders found in another
// spelling are remembered, so that the files of one folder do not walk its whole path
// again. remembered tells that the answer came from memory; the caller checks it.
std::string PosixOs::ResolveFolder(const std::string& folder, bool& remembered) {
  remembered = false;
  struct stat st {};
  if (folder == "/" || folder == ".") return folder;
  if (::lstat(folder.c_str(), &st) == 0) {
    NoteFolderStat(folder, st);
    return folder;
  }
  if (const std::string* known = cache_.Spelling(folder)) {
    remembered = true;
    return *known;
  }
  std::string parent, name;
  SplitParent(folder, parent, name);
  if (name.empty() || name == "." || name == "..") return folder;
  bool parentRemembered = false;
  std::string parentOnDisk = ResolveFolder(parent, parentRemembered);
  bool parentFound = true;
  std::string actual = LookUp(parentOnDisk, name, parentFound);
  if (!parentFound && parentRemembered) {
    cache_.ForgetSpelling(parent);
    parentOnDisk = ResolveFolder(parent, parentRemembered);
    actual = LookUp(parentOnDisk, name, parentFound);
  }
  std::string base = parentOnDisk;
  if (base == "." && parent == "." && folder.rfind("./", 0) != 0) base.clear();
  if (actual.empty()) return JoinPath(base, name);
  std::string result = JoinPath(base, actual);
  cache_.RememberSpelling(folder, result);
  return result;
}

// The path for a call that creates dst: resolved as usual, except that a name that only
// differs in case from the source of a rename is kept as given (a rename that changes
// only the letter case).
std::string PosixOs::ResolveCreating(const std::string& path, const std::string& srcResolved) {
  std::string resolved = ResolveName(path);
  if (!srcResolved.empty() && resolved == srcResolved) {
    std::string parent, name, givenParent, givenName;
    SplitParent(resolved, parent, name);
    SplitParent(path, givenParent, givenName);
    if (name != givenName) resolved = JoinPath(parent, givenName);
  }
  return resolved;
}

// --- queries ---------------------------------------------------------------------------

OsError PosixOs::Stat(const std::string& path, FileStat& out) {
  NextCall();
  if (HeldAbsent(path)) return OsError{ENOENT};
  struct stat st {};
  int error = 0;
  const std::string resolved = ResolvePath(path, &st, error);
  if (error != 0) return OsError{error};
  std::string parent, name;
  SplitParent(resolved, parent, name);
  out.name = resolved;
  FillStat(resolved, name, st, out);
  return {};
}

OsError PosixOs::StatFacts(const std::string& path, FileStat& out) {
  NextCall();
  if (HeldAbsent(path)) return OsError{ENOENT};
  struct stat st {};
  int error = 0;
  std::string resolved = ResolvePath(path, &st, error);
  if (error != 0) return OsError{error};
  std::string_view parent, name;
  SplitParentView(resolved, parent, name);
  if (S_ISREG(st.st_mode)) {
    out.name.assign(name);  // the dot-name test looks at the name alone
    FillFileStat(st, out);
  } else {
    FillStat(resolved, std::string(name), st, out);
  }
  out.name = std::move(resolved);
  return {};
}

OsError PosixOs::Probe(const std::string& path, uint32_t& kind) {
  NextCall();
  kind = 0;
  if (HeldAbsent(path)) return OsError{ENOENT};
  struct stat st {};
  int error = 0;
  const std::string resolved = ResolvePath(path, &st, error);
  if (error != 0) return OsError{error};
  if (S_ISLNK(st.st_mode)) {
    kind = FileAttr::ReparsePoint;
    struct stat target {};
    if (::stat(resolved.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      kind |= FileAttr::Directory;
    }
  } else if (S_ISDIR(st.st_mode)) {
    kind = FileAttr::Directory;
  }
  return {};
}

OsError PosixOs::ListDir(const std::string& dir, std::vector<FileStat>& out) {
  return ListDirFor(dir, out, ListFacts::All);
}

OsError PosixOs::ListDirFor(const std::string& dir, std::vector<FileStat>& out, ListFacts facts) {
  NextCall();
  out.clear();
  // Folders are mostly on disk as written: the name is looked up only when that fails.
  std::string resolved = dir;
  int fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return OsError{error};
    resolved = ResolveName(dir);
    if (resolved == dir) return OsError{error};
    fd = ::open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno();
  }
  // The folder's own facts: the file system its plain files lie on.
  struct stat folder {};
  if (::fstat(fd, &folder) != 0) {
    const OsError error = Errno();
    ::close(fd);
    return error;
  }
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  // Some file systems (network and FUSE ones among them) list other numbers than their
  // files' own: the first plain file is looked at as well, and where its number is not
  // the listed one, every file is.
  bool listedIds = facts == ListFacts::Identity;
  bool idsChecked = false;
  const int readError = ReadEntries(fd, [&](const struct dirent64& entry) {
    const char* name = entry.d_name;
    FileStat item;
    item.name = name;
    if (listedIds && idsChecked && entry.d_type == DT_REG) {
      // The listing tells the kind and the identity: the file itself is not looked at.
      item.attribs = FileAttr::Archive | (IsDotName(item.name) ? FileAttr::Hidden : 0);
      item.size = -1;
      item.volume = static_cast<uint64_t>(folder.st_dev);
      item.fileId = static_cast<uint64_t>(entry.d_ino);
      out.push_back(std::move(item));
      return true;
    }
    struct stat st {};
    // Gone meanwhile (another program's temporary file): not an error of the listing.
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (listedIds && !idsChecked && entry.d_type == DT_REG && S_ISREG(st.st_mode)) {
      idsChecked = true;
      listedIds = st.st_ino == entry.d_ino && st.st_dev == folder.st_dev;
    }
    if (facts != ListFacts::All && S_ISREG(st.st_mode)) {
      // The caller does not ask whether a file is hidden or system: its extended
      // attribute is not read (one call less per file).
      FillFileStat(st, item);
    } else {
      FillStat(resolved + name, item.name, st, item);
    }
    out.push_back(std::move(item));
    return true;
  });
  ::close(fd);
  return OsError{readError};
}

OsError PosixOs::HasEntries(const std::string& dir, bool& any) {
  NextCall();
  any = false;
  // Folders are mostly on disk as written: the name is looked up only when that fails.
  std::string given = dir;
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  int fd = -1;
  {
    const At at = OpenAt(given);
    fd = ::openat(at.fd, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return OsError{error};
    const std::string resolved = ResolveName(dir);
    if (resolved == dir) return OsError{error};
    const At at = OpenAt(resolved);
    fd = ::openat(at.fd, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno();
  }
  // The entries are read straight from the descriptor: opendir would ask for the folder's
  // facts first, which nothing here needs. The first entry other than "." and ".."
  // answers.
  const int readError = ReadEntries(fd, [&any](const struct dirent64&) {
    any = true;
    return false;
  });
  ::close(fd);
  return OsError{any ? 0 : readError};
}

OsError PosixOs::RealPath(const std::string& path, std::string& out) {
  NextCall();
  char* real = ::realpath(ResolveName(path).c_str(), nullptr);
  if (real == nullptr) return Errno();
  out = real;
  std::free(real);
  return {};
}

// --- folders ---------------------------------------------------------------------------

OsError PosixOs::CreateDir(const std::string& path) {
  NextCall();
  const std::string resolved = ResolveName(path);
  FolderChange change(*this, resolved);
  {
    const At at = OpenAt(resolved);
    if (::mkdirat(at.fd, at.name.c_str(), 0777) != 0) return Errno();
  }
  change.Added();
  // A folder just made is empty: its index needs no reading (activation fills many new
  // folders one file after another). While names are held it is stamped when the hold
  // ends.
  std::string key = resolved;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  unopenable_.erase(key);
  FolderIndex index;
  index.checkedIn = call_;
  if (holds_ > 0) {
    index.stampStale = true;
    cache_.Put(key, std::move(index));
    heldChanges_.push_back(key);
    return {};
  }
  struct stat st {};
  if (::stat(key.c_str(), &st) == 0) {
    index.stamp = StampOf(st);
    cache_.Put(key, std::move(index));
  }
  return {};
}

OsError PosixOs::RemoveDir(const std::string& path) {
  NextCall();
  // Folders are mostly on disk as written: the name is looked up only when that fails.
  std::string given = path;
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  int error = 0;
  {
    FolderChange change(*this, given);
    const At at = OpenAt(given);
    if (::unlinkat(at.fd, at.name.c_str(), AT_REMOVEDIR) == 0) {
      change.Removed();
      cache_.Drop(given);
      ForgetFolders(given);
      return {};
    }
    error = errno;
    if (error != ENOENT && error != ENOTDIR) return OsError{error};
  }
  std::string key = ResolveName(path);
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (key == given) return OsError{error};
  FolderChange change(*this, key);
  const At at = OpenAt(key);
  if (::unlinkat(at.fd, at.name.c_str(), AT_REMOVEDIR) != 0) return Errno();
  change.Removed();
  cache_.Drop(key);
  ForgetFolders(key);
  return {};
}

// --- files -----------------------------------------------------------------------------

OsError PosixOs::DeleteFile(const std::string& path) {
  NextCall();
  // Names are mostly on disk as written: the name is looked up only when that fails.
  int error = 0;
  {
    FolderChange change(*this, path);
    const At at = OpenAt(path);
    if (::unlinkat(at.fd, at.name.c_str(), 0) == 0) {
      change.Removed();
      ForgetFolders(path);  // a link to a folder may have been used as one
      return {};
    }
    error = errno;
    if (error != ENOENT && error != ENOTDIR) return OsError{error};
  }
  const std::string resolved = ResolveName(path);
  if (resolved == path) return OsError{error};
  FolderChange change(*this, resolved);
  const At at = OpenAt(resolved);
  if (::unlinkat(at.fd, at.name.c_str(), 0) != 0) return Errno();
  change.Removed();
  ForgetFolders(resolved);
  return {};
}

OsError PosixOs::Rename(const std::string& src, const std::string& dst, bool replace) {
  NextCall();
  const std::string from = ResolveName(src);
  const std::string to = ResolveCreating(dst, from);
  if (from == to) return {};
  FolderChange leaving(*this, from);
  FolderChange arriving(*this, to);
  const At leavingAt = OpenAt(from);
  const At arrivingAt = OpenAt(to, leavingAt.fd);
  int rc;
  if (replace) {
    rc = ::renameat(leavingAt.fd, leavingAt.name.c_str(), arrivingAt.fd, arrivingAt.name.c_str());
  } else {
    rc = ::renameat2(leavingAt.fd, leavingAt.name.c_str(), arrivingAt.fd, arrivingAt.name.c_str(),
                     RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      // The file system cannot refuse to replace by itself: a hard link is created only
      // where nothing is; a folder, which cannot be linked, is checked first.
      if (::link(from.c_str(), to.c_str()) == 0) {
        rc = ::unlink(from.c_str());
      } else if (errno == EEXIST || errno == EXDEV) {
        rc = -1;
      } else {
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) {
          errno = EEXIST;
          rc = -1;
        } else {
          rc = ::rename(from.c_str(), to.c_str());
        }
      }
    }
  }
  if (rc != 0) return Errno();
  std::string movedKey = from;
  while (movedKey.size() > 1 && movedKey.back() == '/') movedKey.pop_back();
  cache_.Drop(movedKey);
  ForgetFolders(from);
  ForgetFolders(to);  // a folder replaced there is gone
  {
    std::string arrived = to;
    while (arrived.size() > 1 && arrived.back() == '/') arrived.pop_back();
    unopenable_.erase(arrived);
  }
  std::string fromFolder, fromName, toFolder, toName;
  SplitParent(from, fromFolder, fromName);
  SplitParent(to, toFolder, toName);
  leaving.Removed();
  if (fromFolder == toFolder) {
    // One folder: the removal re-stamped it, so the addition checks it afresh.
    FolderChange again(*this, to);
    again.Added();
  } else {
    arriving.Added();
  }
  return {};
}

OsError PosixOs::HardLink(const std::string& existing, const std::string& newName) {
  NextCall();
  const std::string to = ResolveName(newName);
  FolderChange change(*this, to);
  // The existing name is looked up only when it is not on disk as written.
  const At dst = OpenAt(to);
  const At src = OpenAt(existing, dst.fd);
  if (::linkat(src.fd, src.name.c_str(), dst.fd, dst.name.c_str(), 0) != 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return OsError{error};
    const std::string from = ResolveName(existing);
    if (from == existing) return OsError{error};
    // The lookup may have trimmed the open folders: both are asked for again.
    const At target = OpenAt(to);
    const At found = OpenAt(from, target.fd);
    if (::linkat(found.fd, found.name.c_str(), target.fd, target.name.c_str(), 0) != 0) {
      return Errno();
    }
  }
  change.Added();
  return {};
}

OsError PosixOs::SetModTime(const std::string& path, int64_t mtimeNs) {
  NextCall();
  const std::string resolved = ResolveName(path);
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  int64_t secs = mtimeNs / 1'000'000'000;
  int64_t nanos = mtimeNs % 1'000'000'000;
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --secs;
  }
  times[1].tv_sec = static_cast<time_t>(secs);
  times[1].tv_nsec = static_cast<long>(nanos);
  if (::utimensat(AT_FDCWD, resolved.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return Errno();
  return {};
}

OsError PosixOs::SetAttribs(const std::string& path, uint32_t attribs) {
  NextCall();
  const std::string resolved = ResolveName(path);
  struct stat st {};
  if (::lstat(resolved.c_str(), &st) != 0) return Errno();
  const bool isLink = S_ISLNK(st.st_mode);

  // Read-only is the absence of write permission; restoring it gives write permission
  // back where reading is allowed and the umask permits.
  if (!isLink) {
    const bool wantReadOnly = (attribs & FileAttr::ReadOnly) != 0;
    const bool isReadOnly = (st.st_mode & S_IWUSR) == 0;
    if (wantReadOnly != isReadOnly) {
      mode_t mode = st.st_mode & 07777;
      if (wantReadOnly) {
        mode &= ~static_cast<mode_t>(0222);
      } else {
        mode |= S_IWUSR | (((mode & 0044) >> 1) & ~CurrentUmask());
      }
      if (::chmod(resolved.c_str(), mode) != 0) return Errno();
    }
  }

  uint32_t current = 0;
  const bool hasDos = ReadDosAttrib(resolved, current);
  const uint32_t wanted = (current & ~DosBits) | (attribs & DosBits);
  if (hasDos && wanted == current) return {};
  if (!hasDos) {
    std::string parent, name;
    SplitParent(resolved, parent, name);
    // Nothing to store: no bits, or only a hidden bit that the dot name already gives.
    const uint32_t needed = IsDotName(name) ? (wanted & ~FileAttr::Hidden) : wanted;
    if (needed == 0) return {};
  }
  if (wanted == 0) {
    if (::lremovexattr(resolved.c_str(), DosAttribName) != 0 && errno != ENODATA) {
      return Errno();
    }
    return {};
  }
  char text[16];
  const int len = std::snprintf(text, sizeof text, "0x%x", wanted);
  if (::lsetxattr(resolved.c_str(), DosAttribName, text, static_cast<size_t>(len), 0) != 0) {
    return Errno();
  }
  return {};
}

OsError PosixOs::ReadFile(const std::string& path, std::string& data) {
  NextCall();
  const std::string resolved = ResolveName(path);
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Errno();
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return OsError{EISDIR};
  }
  data.clear();
  if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const OsError error = Errno();
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return {};
}

OsError PosixOs::ReadFileAt(const std::string& path, int64_t offset, size_t size,
                            std::string& data) {
  NextCall();
  data.clear();
  const int fd = ::open(ResolveName(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Errno();
  data.resize(size);
  size_t got = 0;
  OsError error;
  while (got < size) {
    const ssize_t n = ::pread(fd, data.data() + got, size - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Errno();
      break;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(!error.ok() ? 0 : got);
  return error;
}

OsError PosixOs::CopyContents(const std::string& src, const std::string& dst, bool& sourceFailed) {
  NextCall();
  sourceFailed = true;
  // The source is looked up only when it is not on disk as written. Both files are opened
  // in their folders, held open while names are held: a walk of one component each.
  const At source = OpenAt(src);
  int in = ::openat(source.fd, source.name.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return OsError{error};
    const std::string from = ResolveName(src);
    if (from == src) return OsError{error};
    in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Errno();
  }
  struct stat srcStat {};
  if (::fstat(in, &srcStat) != 0 || S_ISDIR(srcStat.st_mode)) {
    const OsError error = S_ISDIR(srcStat.st_mode) ? OsError{EISDIR} : Errno();
    ::close(in);
    return error;
  }

  sourceFailed = false;
  struct stat dstStat {};
  int missing = 0;
  // A name that a folder read or made in this hold lacks is not looked up again: a new
  // file in a new folder, as activation places most of them.
  const bool absent = HeldAbsent(dst);
  const std::string to = absent ? dst : ResolvePath(dst, &dstStat, missing);
  const bool existed = !absent && missing == 0;
  FolderChange change(*this, to);
  // An existing target is replaced only by a complete copy: the bytes go to a temporary
  // file beside it that is renamed over it at the end, so a failed copy (a full disk, a
  // read error) leaves the old target as it was.
  std::string written = to;
  if (existed) {
    if (dstStat.st_dev == srcStat.st_dev && dstStat.st_ino == srcStat.st_ino) {
      // The same file under another name (a hard link): replacing it is pointless and
      // copying onto it would destroy the source. Refused as the file being in use.
      ::close(in);
      return OsError{EBUSY};
    }
    if (S_ISDIR(dstStat.st_mode)) {
      ::close(in);
      return OsError{EISDIR};
    }
    std::string folder, name;
    SplitParent(to, folder, name);
    written = JoinPath(folder, TempNameBeside(name, ProcessId(), ++tempCounter_, ".copy"));
  }
  // A new file is written under its name: a process killed part-way leaves a half copy
  // there, which the journal of the operation shows to be its own.
  const At target = OpenAt(written);
  const int out =
      ::openat(target.fd, target.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    const OsError error = Errno();
    ::close(in);
    return error;
  }

  OsError error;
  bool fallback = false;
  while (true) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n > 0) continue;
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
        errno == EBADF || errno == EPERM) {
      fallback = true;
    } else {
      error = Errno();
    }
    break;
  }
  if (fallback) {
    // copy_file_range copies nothing when it fails, but a partial earlier call may have
    // moved both offsets together; go on from there.
    char buffer[1 << 17];
    while (true) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = Errno();
        break;
      }
      if (n == 0) break;
      error = WriteAll(out, buffer, static_cast<size_t>(n));
      if (!error.ok()) break;
    }
  }
  ::close(in);
  if (error.ok()) {
    // The copy carries the source's last-write time to the nanosecond.
    const struct timespec times[2] = {{0, UTIME_OMIT}, srcStat.st_mtim};
    if (::futimens(out, times) != 0) error = Errno();
  }
  if (::close(out) != 0 && error.ok()) error = Errno();
  if (error.ok() && written != to && ::rename(written.c_str(), to.c_str()) != 0) error = Errno();
  if (!error.ok()) {
    // A half-written copy must not pass for a good one.
    ::unlink(written.c_str());
    if (written != to) {
      std::string folder, name;
      SplitParent(to, folder, name);
      cache_.Drop(folder);  // the temporary file moved the folder's time
    }
    return error;
  }
  change.Added();
  return {};
}

OsError PosixOs::CreateNewFile(const std::string& path, const std::string& data) {
  NextCall();
  const std::string resolved = ResolveName(path);
  FolderChange change(*this, resolved);
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Errno();
  OsError error = WriteAll(fd, data.data(), data.size());
  if (::close(fd) != 0 && error.ok()) error = Errno();
  if (!error.ok()) {
    ::unlink(resolved.c_str());
    return error;
  }
  change.Added();
  return {};
}

OsError PosixOs::ReplaceWith(const std::string& path, const std::string& data, bool durable) {
  NextCall();
  const std::string resolved = ResolveName(path);
  std::string folder, name;
  SplitParent(resolved, folder, name);
  struct stat old {};
  const bool existed = ::lstat(resolved.c_str(), &old) == 0;
  FolderChange change(*this, resolved);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = JoinPath(folder, TempNameBeside(name, ProcessId(), ++tempCounter_, ".tmp"));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Errno();
  }
  if (fd < 0) return OsError{EEXIST};

  OsError error = WriteAll(fd, data.data(), data.size());
  if (error.ok() && existed && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) {
    error = Errno();
  }
  if (error.ok() && durable && ::fsync(fd) != 0) error = Errno();
  if (::close(fd) != 0 && error.ok()) error = Errno();
  if (error.ok() && ::rename(temp.c_str(), resolved.c_str()) != 0) error = Errno();
  if (!error.ok()) {
    ::unlink(temp.c_str());
    // The folder's time moved with the temporary file; the index is read again later.
    cache_.Drop(folder);
    return error;
  }
  change.Added();
  if (!durable) return {};
  // The rename itself must survive a power cut, or the old file would come back.
  return FlushFolder(folder.empty() ? "." : folder);
}

OsError PosixOs::WriteFileAtomic(const std::string& path, const std::string& data) {
  return ReplaceWith(path, data, true);
}

OsError PosixOs::WriteFileUnflushed(const std::string& path, const std::string& data) {
  return ReplaceWith(path, data, false);
}

OsError PosixOs::AppendFile(const std::string& path, const std::string& data) {
  NextCall();
  const std::string resolved = ResolveName(path);
  struct stat st {};
  const bool existed = ::lstat(resolved.c_str(), &st) == 0;
  FolderChange change(*this, resolved);
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return Errno();
  OsError error = WriteAll(fd, data.data(), data.size());
  if (::close(fd) != 0 && error.ok()) error = Errno();
  if (!existed) change.Added();
  return error;
}

OsError PosixOs::OverwriteFileAt(const std::string& path, int64_t offset,
                                 const std::string& data) {
  NextCall();
  const int fd = ::open(ResolveName(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Errno();
  OsError error;
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) error = Errno();
  if (error.ok()) error = WriteAll(fd, data.data(), data.size());
  // The size is part of what fdatasync makes durable; the last-write time is not needed.
  if (error.ok() && ::fdatasync(fd) != 0) error = Errno();
  if (::close(fd) != 0 && error.ok()) error = Errno();
  return error;
}

OsError PosixOs::SameContents(const std::string& a, const std::string& b, bool& same) {
  NextCall();
  same = false;
  const int fa = ::open(ResolveName(a).c_str(), O_RDONLY | O_CLOEXEC);
  if (fa < 0) return Errno();
  const int fb = ::open(ResolveName(b).c_str(), O_RDONLY | O_CLOEXEC);
  if (fb < 0) {
    const OsError error = Errno();
    ::close(fa);
    return error;
  }
  OsError error;
  std::vector<char> bufA(1 << 16);
  std::vector<char> bufB(1 << 16);
  const auto fill = [](int fd, std::vector<char>& buf, size_t& got) -> int {
    got = 0;
    while (got < buf.size()) {
      const ssize_t n = ::read(fd, buf.data() + got, buf.size() - got);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return 0;
  };
  while (true) {
    size_t gotA = 0;
    size_t gotB = 0;
    int code = fill(fa, bufA, gotA);
    if (code == 0) code = fill(fb, bufB, gotB);
    if (code != 0) {
      error = OsError{code};
      break;
    }
    if (gotA != gotB || std::memcmp(bufA.data(), bufB.data(), gotA) != 0) break;
    if (gotA == 0) {
      same = true;
      break;
    }
  }
  ::close(fa);
  ::close(fb);
  return error;
}

// --- durability and locking ---------------------------------------------------------------

OsError PosixOs::FlushFolder(const std::string& path) {
  NextCall();
  const int fd = ::open(ResolveName(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  OsError error;
  if (::fsync(fd) != 0) error = Errno();
  ::close(fd);
  return error;
}

OsError PosixOs::FlushFiles(const std::vector<std::string>& paths, std::string& failed) {
  NextCall();
  std::vector<int> fds(paths.size(), -1);
  std::vector<int> errors(paths.size(), 0);
  for (size_t i = 0; i < paths.size(); ++i) {
    fds[i] = ::open(ResolveName(paths[i]).c_str(), O_RDONLY | O_CLOEXEC);
    if (fds[i] < 0) errors[i] = errno != 0 ? errno : EIO;
  }
  // Each flush waits for the disk. Made side by side, they reach it together, and the
  // disk writes its cache out once for several of them.
  std::atomic<size_t> next{0};
  const auto flush = [&] {
    for (size_t i = next++; i < fds.size(); i = next++) {
      if (fds[i] >= 0 && ::fsync(fds[i]) != 0) errors[i] = errno != 0 ? errno : EIO;
    }
  };
  std::vector<std::thread> helpers;
  const size_t helpersWanted = std::min<size_t>(fds.size(), 8) - (fds.empty() ? 0 : 1);
  try {
    for (size_t h = 0; h < helpersWanted; ++h) helpers.emplace_back(flush);
  } catch (const std::system_error&) {
    // No thread to be had: the flushes are made one after another.
  }
  flush();
  for (std::thread& helper : helpers) helper.join();
  for (const int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (errors[i] != 0) {
      failed = paths[i];
      return OsError{errors[i]};
    }
  }
  return {};
}

OsError PosixOs::TryLockFile(const std::string& path, intptr_t& handle) {
  NextCall();
  handle = -1;
  const int fd = ::open(ResolveName(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Errno();
  // flock belongs to the open file: a second open in this process is refused as well,
  // and the lock goes with the process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const OsError error = Errno();
    ::close(fd);
    return error;
  }
  handle = fd;
  return {};
}

void PosixOs::UnlockFile(intptr_t handle) {
  if (handle < 0) return;
  ::flock(static_cast<int>(handle), LOCK_UN);
  ::close(static_cast<int>(handle));
}

// --- environment -------------------------------------------------------------------------

std::string PosixOs::CurrentDir() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string PosixOs::TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = (env != nullptr && *env != '\0') ? env : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

OsError PosixOs::FreeSpace(const std::string& path, int64_t& bytes) {
  NextCall();
  struct statvfs st {};
  if (::statvfs(ResolveName(path).c_str(), &st) != 0) return Errno();
  // The blocks left to an unprivileged user: the reserve for root is not ours to fill.
  const uint64_t blocks = st.f_bavail;
  const uint64_t blockSize = st.f_frsize;
  bytes = blockSize != 0 && blocks > static_cast<uint64_t>(INT64_MAX) / blockSize
              ? INT64_MAX
              : static_cast<int64_t>(blocks * blockSize);
  return {};
}

int64_t PosixOs::NowUtcNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

uint32_t PosixOs::ProcessId() { return static_cast<uint32_t>(::getpid()); }

bool PosixOs::ProcessRunning(uint32_t pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void PosixOs::OpenInFileBrowser(const std::string& path) {
  // Everything the child needs is prepared before fork: after it only async-signal-safe
  // calls are made. The middle child exits at once so the browser is never our child
  // and never a zombie; waiting for the middle child is immediate.
  std::string program = "xdg-open";
  std::string argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      const int devNull = ::open("/dev/null", O_RDWR);
      if (devNull >= 0) {
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
      }
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

OsLayer& PlatformOsLayer() {
  // Never destroyed: it lives as long as the process, and at its exit the names of a
  // large tree it holds are not freed one by one.
  static PosixOs* const layer = new PosixOs;
  return *layer;
}

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }
