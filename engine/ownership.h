// What Korvane may touch: a game file is deleted or replaced only when it is provably the
// file a mod placed; a path is acted on only when no folder on its way is a link; a
// backup goes back under the game file's own spelling.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/journal.h"
#include "support/os.h"

// The identities of a mod's files as their folders list them, read a folder at a time:
// that a game file is a hard link of the mod's is then shown without a look at each of the
// mod's files. A folder is listed when first asked for, and once only.
class ListedModFiles {
 public:
  // The facts of the plain file at path as its folder lists them (its identity at least),
  // or nullptr when the listing does not tell them: the file must then be looked at.
  const FileStat* Find(const std::string& path);

 private:
  std::string folder_;             // the folder listed last, with its delimiter
  std::vector<FileStat> entries_;  // its entries, by name
  std::unordered_set<std::string> listed_;
};

// The facts of what a mod places from modFile: its size, time and file identity.
JournalFile PlacedFacts(const std::string& rel, const FileStat& modFile);

// Whether game (a path in the game folder) is the file placed from modFile: the same
// file (a hard link), or a copy of it (same size and last-write time, which copies keep;
// failing that, the same bytes). False when either is missing or not a plain file.
bool IsPlacedFile(const std::string& game, const std::string& modFile);
// The same with the facts of game already at hand.
bool IsPlacedFile(const FileStat& gameFacts, const std::string& game, const std::string& modFile);
// The same against facts recorded before the file was placed from modFile. Where only the
// file's identity was recorded (size -1: a link was to be made), a copy made in the
// link's stead is known by modFile itself.
bool IsPlacedFile(const std::string& game, const JournalFile& placed, const std::string& modFile);

// The backup of the game file at rel for the mod with this suffix ("." + mod name): the
// file name is the one on disk, so that the original goes back under its own spelling.
std::string BackupPathFor(const std::string& backupRoot, const std::string& rel,
                          const std::string& onDiskName, const std::string& suffix);
// Where a backup goes back to: the game folder of rel, with the backup's own file name
// (as on disk) less the suffix. Empty when no backup of rel exists.
std::string RestoreTargetFor(const std::string& gameRoot, const std::string& backupRoot,
                             const std::string& rel, const std::string& suffix);

// Tells whether a relative path reaches through a symbolic link (or any reparse point)
// below one of a few roots (game, mod, backups). The paths asked about come folder by
// folder: each folder is looked at once per root, and its answer kept.
class LinkGuard {
 public:
  explicit LinkGuard(std::vector<std::string> roots) : roots_(std::move(roots)) {}
  const std::vector<std::string>& Roots() const { return roots_; }
  // Whether a folder on rel's way (the part before its last delimiter) is a link below
  // one of the roots; the entry itself is not looked at.
  bool Crosses(const std::string& rel);

 private:
  // The same for folder (no trailing delimiter) and the folders above it.
  bool LinkOnWay(std::string_view folder);

  std::vector<std::string> roots_;
  struct FolderHash {
    using is_transparent = void;
    size_t operator()(std::string_view folder) const {
      return std::hash<std::string_view>{}(folder);
    }
  };
  // folder -> a link on its way, the folder included
  std::unordered_map<std::string, bool, FolderHash, std::equal_to<>> crossing_;
  std::string lastFolder_;  // the folder asked last, and its answer
  bool lastCrosses_ = false;
  bool haveLast_ = false;
  std::string probe_;  // LinkOnWay's buffer
};
