/*
 * Decides whether a game file is the one a mod placed, maps backups to and from game paths, and
 * finds links on the way to a path. IsPlacedFile tries identity (volume and file id) first, then
 * size and write time. For a same-sized file whose time differs, it compares bytes. ListedModFiles
 * and LinkGuard cache per-folder listings and answers, so walking many paths in the same folders
 * costs one look per folder.
 */
#include "engine/ownership.h"

#include <algorithm>

#include "support/paths.h"

const FileStat* ListedModFiles::Find(const std::string& path) {
  const size_t slash = path.rfind(PathDelim);
  if (slash == std::string::npos) return nullptr;
  // folder keeps its delimiter (slash + 1), the same form in which folder_ is stored.
  const std::string_view folder(path.data(), slash + 1);
  const std::string_view name(path.data() + slash + 1, path.size() - slash - 1);
  const auto byName = [](const FileStat& a, const FileStat& b) { return a.name < b.name; };
  if (folder != folder_) {
    entries_.clear();
    folder_.assign(folder);
    // A log that comes back to a folder is rare: its files are then looked at one by one.
    if (!listed_.insert(folder_).second) return nullptr;
    // A failed listing leaves entries_ empty, so each file of that folder answers nullptr.
    if (!Os().ListDirFor(folder_, entries_, ListFacts::Identity).ok()) entries_.clear();
    std::sort(entries_.begin(), entries_.end(), byName);
  }
  FileStat key;
  key.name.assign(name);
  // lower_bound relies on the sort by name above. A hit must match the name exactly and be a plain
  // file.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key, byName);
  if (it == entries_.end() || it->name != name || !it->isRegular()) return nullptr;
  return &*it;
}

JournalFile PlacedFacts(const std::string& rel, const FileStat& modFile) {
  JournalFile facts;
  facts.rel = rel;
  facts.size = modFile.size;
  facts.mtimeNs = modFile.mtimeNs;
  facts.volume = modFile.volume;
  facts.fileId = modFile.fileId;
  return facts;
}

namespace {

// Identity decides when it was recorded (fileId non-zero), because a hard link shares the volume
// and id. Otherwise, or when the identities differ, a copy must match in both size and write time.
bool SameFacts(const FileStat& game, const JournalFile& placed) {
  if (placed.fileId != 0 && game.fileId == placed.fileId && game.volume == placed.volume) {
    return true;
  }
  return game.size == placed.size && game.mtimeNs == placed.mtimeNs;
}

}  // namespace

bool IsPlacedFile(const std::string& game, const std::string& modFile) {
  FileStat g;
  return Os().StatFacts(game, g).ok() && IsPlacedFile(g, game, modFile);
}

bool IsPlacedFile(const FileStat& g, const std::string& game, const std::string& modFile) {
  FileStat m;
  if (!g.isRegular() || !Os().StatFacts(modFile, m).ok()) return false;
  // A link inside the mod was placed as the file it points to.
  std::string target;
  // A link is followed to its real target, and the target's facts replace the link's in m. A
  // dangling link is never a placed file.
  if (m.isLink() && (!Os().RealPath(modFile, target).ok() || !Os().Stat(target, m).ok())) {
    return false;
  }
  const std::string& modPath = target.empty() ? modFile : target;
  if (!m.isRegular()) return false;
  // PlacedFacts with an empty rel only repackages m's facts for SameFacts.
  if (SameFacts(g, PlacedFacts(std::string(), m))) return true;
  // A copy whose time was changed since (a tool touched it) is still the mod's when it
  // holds the mod's bytes.
  if (g.size != m.size) return false;
  bool same = false;
  return Os().SameContents(game, modPath, same).ok() && same;
}

bool IsPlacedFile(const std::string& game, const JournalFile& placed, const std::string& modFile) {
  FileStat g;
  if (!Os().StatFacts(game, g).ok() || !g.isRegular()) return false;
  return SameFacts(g, placed) || (placed.size < 0 && IsPlacedFile(g, game, modFile));
}

std::string BackupPathFor(const std::string& backupRoot, const std::string& rel,
                          const std::string& onDiskName, const std::string& suffix) {
  // For example, rel "data/foo.ini" with the on-disk name "FOO.INI" and the suffix ".m" gives
  // backupRoot + "data/FOO.INI.m".
  return backupRoot + ExtractFilePath(rel) + onDiskName + suffix;
}

std::string RestoreTargetFor(const std::string& gameRoot, const std::string& backupRoot,
                             const std::string& rel, const std::string& suffix) {
  FileStat backup;
  // The backup is looked up by rel's spelling, while backup.name gives the spelling kept on disk,
  // and that spelling is what goes back.
  if (!Os().Stat(backupRoot + rel + suffix, backup).ok() || backup.isDir()) return {};
  std::string name = ExtractFileName(backup.name);
  // A name no longer than the suffix leaves no file name to restore to.
  if (name.size() <= suffix.size()) return {};
  name.resize(name.size() - suffix.size());
  return gameRoot + ExtractFilePath(rel) + name;
}

bool LinkGuard::Crosses(const std::string& rel) {
  const size_t last = rel.rfind(PathDelim);
  if (last == std::string::npos) return false;  // right in the roots
  const std::string_view folder(rel.data(), last);
  // Entries of one folder that arrive in a row reuse the last answer without a map lookup.
  if (haveLast_ && folder == lastFolder_) return lastCrosses_;
  lastCrosses_ = LinkOnWay(folder);
  lastFolder_.assign(folder);
  haveLast_ = true;
  return lastCrosses_;
}

bool LinkGuard::LinkOnWay(std::string_view folder) {
  if (folder.empty()) return false;
  if (const auto known = crossing_.find(folder); known != crossing_.end()) return known->second;
  const size_t up = folder.rfind(PathDelim);
  // The parent is settled first through recursion, so a link higher up marks every folder below
  // it. Each level is probed only once across calls.
  bool link = up != std::string_view::npos && LinkOnWay(folder.substr(0, up));
  for (const std::string& root : roots_) {
    if (link) break;
    probe_.assign(root).append(folder);
    uint32_t kind = 0;
    // A folder counts as a link when it carries the reparse-point attribute under any root. A
    // failed probe counts as no link.
    link = Os().Probe(probe_, kind).ok() && (kind & FileAttr::ReparsePoint) != 0;
  }
  crossing_.emplace(folder, link);
  return link;
}
