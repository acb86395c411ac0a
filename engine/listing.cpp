// The directory listing: depth first, sub-folders before files, names relative to the
// folder as given.
#include "engine/listing.h"

#include <vector>

#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/time_utils.h"

namespace {

constexpr uint32_t FileBits = 0x1E7;  // read-only, hidden, system, archive, 0x40, normal, temporary

bool IsHiddenOrSystem(const FileStat& entry) {
  return (entry.attribs & (FileAttr::Hidden | FileAttr::System)) != 0;
}

// A real folder we may enter: a link to a folder is neither entered nor listed, so a
// walk never leaves the tree.
bool IsWalkableDir(const FileStat& entry) { return entry.isDir() && !entry.isLink(); }

class Walker {
 public:
  Walker(const std::string& root, const std::string& mask, bool recurse, bool fullPath,
         uint32_t attr, TExtFileInfoArr& arr, const std::string& skipFolder, ListFacts facts)
      : root_(root),
        mask_(mask),
        recurse_(recurse),
        fullPath_(fullPath),
        attr_(attr),
        arr_(arr),
        skipFolder_(skipFolder),
        // The bits are needed to leave such files out, unless both kinds are taken or no
        // file is listed at all.
        facts_((attr & FileBits) != 0 && (attr & (FileAttr::Hidden | FileAttr::System)) !=
                                             (FileAttr::Hidden | FileAttr::System)
                   ? ListFacts::All
                   : facts) {}

  void Walk(const std::string& folder, int depth) {
    const std::string prefix = IncludeTrailingPathDelimiter(folder);
    std::vector<FileStat> entries;
    if (!Os().ListDirFor(prefix, entries, facts_).ok()) return;

    for (const FileStat& entry : entries) {
      if (!IsWalkableDir(entry) || IsHiddenOrSystem(entry)) continue;
      if (depth == 0 && entry.name == skipFolder_) continue;
      const std::string full = prefix + entry.name;
      const bool wanted = (attr_ & FileAttr::Directory) != 0 || recurse_;
      if (IsUnsafeEntryName(entry.name)) {
        if (wanted) SendLog("Skipped unusable name: " + full);
        continue;
      }
      if (attr_ & FileAttr::Directory) Append(prefix, entry, 0);
      if (recurse_) Walk(full, depth + 1);
    }

    if ((attr_ & FileBits) == 0) return;
    for (const FileStat& entry : entries) {
      if (entry.isDir()) continue;
      if ((entry.attribs & FileAttr::VolumeLabel) != 0) continue;
      if ((entry.attribs & FileAttr::Hidden) && !(attr_ & FileAttr::Hidden)) continue;
      if ((entry.attribs & FileAttr::System) && !(attr_ & FileAttr::System)) continue;
      if (!MatchesMask(entry.name, mask_)) continue;
      if (IsUnsafeEntryName(entry.name)) {
        SendLog("Skipped unusable name: " + prefix + entry.name);
        continue;
      }
      Append(prefix, entry, entry.size);
    }
  }

 private:
  // The entry of the folder at prefix (which ends with a delimiter).
  void Append(const std::string& prefix, const FileStat& entry, int64_t size) {
    TExtFileInfo info;
    if (!fullPath_ && prefix.compare(0, root_.size(), root_) == 0) {
      // The walk's folders lie below its root: the name is made relative to it at once.
      info.Name.reserve(prefix.size() - root_.size() + entry.name.size());
      info.Name.append(prefix, root_.size()).append(entry.name);
    } else {
      info.Name = prefix + entry.name;
      if (!fullPath_) {
        const size_t at = info.Name.find(root_);
        if (at != std::string::npos) info.Name.erase(at, root_.size());
      }
    }
    info.Size = size;
    info.Attribs = static_cast<int32_t>(entry.attribs);
    if (entry.size >= 0) info.LastWrite = ListingDate(entry.mtimeNs);
    info.MtimeNs = entry.mtimeNs;
    info.Volume = entry.volume;
    info.FileId = entry.fileId;
    arr_.push_back(std::move(info));
  }

  const std::string& root_;
  const std::string& mask_;
  bool recurse_;
  bool fullPath_;
  uint32_t attr_;
  TExtFileInfoArr& arr_;
  const std::string& skipFolder_;
  ListFacts facts_;
};

}  // namespace

void ListFiles(const std::string& path, const std::string& mask, bool recurse, bool fullPath,
               uint32_t attr, TExtFileInfoArr& arr, const std::string& skipFolder,
               ListFacts facts) {
  arr.clear();
  Walker(path, mask, recurse, fullPath, attr, arr, skipFolder, facts).Walk(path, 0);
  arr.shrink_to_fit();
}

void ListDirs(const std::string& path, bool recurse, bool fullPath, TExtFileInfoArr& arr,
              const std::string& skipFolder) {
  ListFiles(path, "*", recurse, fullPath, FileAttr::Directory, arr, skipFolder,
            ListFacts::NoDosBits);
}

int32_t CountFiles(const std::string& path, const std::string& mask, bool recurse, uint32_t attr) {
  const std::string prefix = IncludeTrailingPathDelimiter(path);
  std::vector<FileStat> entries;
  if (!Os().ListDir(prefix, entries).ok()) return 0;

  int32_t count = 0;
  if (recurse) {
    for (const FileStat& entry : entries) {
      if (IsWalkableDir(entry) && !IsHiddenOrSystem(entry)) {
        count += CountFiles(prefix + entry.name, mask, true, attr);
      }
    }
  }
  // Names the listing skips are still counted: a folder holding only such a file is not
  // empty, and callers use the count to decide whether a folder may go.
  for (const FileStat& entry : entries) {
    if ((entry.attribs & FileAttr::Hidden) && !(attr & FileAttr::Hidden)) continue;
    if ((entry.attribs & FileAttr::System) && !(attr & FileAttr::System)) continue;
    if (!MatchesMask(entry.name, mask)) continue;
    if (entry.isDir()) {
      if (attr & FileAttr::Directory) ++count;
    } else if ((entry.attribs & FileAttr::VolumeLabel) == 0 && (entry.attribs & attr) != 0) {
      ++count;
    }
  }
  return count;
}
