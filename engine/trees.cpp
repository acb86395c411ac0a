// Creating a mod's folder tree under a target folder and removing empty folders again.
#include <algorithm>
#include <unordered_map>

#include "engine/install_log.h"
#include "engine/listing.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "support/file_utils.h"
#include "support/os.h"
#include "support/paths.h"

namespace {

// Joins a folder and a listed name, which may start with a delimiter when the listing's
// root had none.
std::string JoinListed(const std::string& folder, const std::string& name) {
  if (!name.empty() && name.front() == PathDelim)
    return ExcludeTrailingPathDelimiter(folder) + name;
  return IncludeTrailingPathDelimiter(folder) + name;
}

}  // namespace

int32_t TModsHandler::MakeTree(const std::string& path, const TExtFileInfoArr& dirs, bool log) {
  const bool known = ModIndex >= 0 && ModIndex < static_cast<int32_t>(AllMods.size());
  return MakeTree(path, dirs, log, known ? &AllMods[ModIndex].InstLog : nullptr);
}

int32_t TModsHandler::MakeTree(const std::string& path, const TExtFileInfoArr& dirs, bool log,
                               TStringList* record) {
  for (const TExtFileInfo& dir : dirs) {
    const std::string full = JoinListed(path, dir.Name);
    if (DirectoryExists(full)) continue;
    if (!log) {
      ForceDirectories(full);
      continue;
    }
    // Only a folder this mod really created is recorded: deactivation removes what the
    // log names, and a file standing where the folder should be is not the mod's to touch.
    if (LogCreateDir(full) && record != nullptr)
      record->push_back(InstallLogTag::NewFldr + dir.Name);
  }
  return 0;
}

int32_t TModsHandler::CleanDirTree(const std::string& path, bool log) {
  TExtFileInfoArr dirs;
  ListDirs(path, true, false, dirs, DocFolderName);
  // Deepest first: the listing puts every folder before its children.
  for (size_t i = dirs.size(); i-- > 0;) {
    const std::string full = JoinListed(path, dirs[i].Name);
    if (!DirectoryExists(full) || !DirIsEmpty(full)) continue;
    if (log) {
      LogRemoveDir(full, false);
    } else {
      ShellDelete(full);
    }
  }
  return 0;
}

void CleanBackupFolders(const TModsHandler& handler, const std::vector<std::string>& files) {
  // The folders that held the files, and their parents: folded -> as given.
  std::unordered_map<std::string, std::string> folders;
  for (const std::string& file : files) {
    if (!IsSafeRelativePath(file)) continue;
    std::string dir = ExcludeTrailingPathDelimiter(ExtractFilePath(file));
    while (!dir.empty() && folders.emplace(FoldCase(dir), dir).second) {
      // A folder met before came with its parents.
      const size_t at = dir.rfind(PathDelim);
      if (at == std::string::npos) break;
      dir.resize(at);
    }
  }
  if (folders.empty()) return;

  // What the walk of the whole backup folder would enter: a real folder, neither hidden
  // nor system, with a name a folder can hold, the "Doc Folder" not at the top, and all
  // its parents the same. Each folder is asked once; folded -> its path on disk.
  std::unordered_map<std::string, std::string> walkable;
  std::unordered_map<std::string, bool> known;
  const auto mayClean = [&](auto& self, const std::string& folded) -> bool {
    if (const auto it = known.find(folded); it != known.end()) return it->second;
    const std::string& rel = folders.at(folded);
    const size_t at = folded.rfind(PathDelim);
    bool ok = at == std::string::npos || self(self, folded.substr(0, at));
    FileStat st;
    if (ok) {
      ok = Os().Stat(handler.BackupPath + rel, st).ok() && st.isDir() && !st.isLink() &&
           (st.attribs & (FileAttr::Hidden | FileAttr::System)) == 0;
    }
    if (ok) {
      const std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(st.name));
      ok = !IsUnsafeEntryName(name) && (at != std::string::npos || name != handler.DocFolderName);
    }
    if (ok) walkable.emplace(folded, ExcludeTrailingPathDelimiter(st.name));
    known.emplace(folded, ok);
    return ok;
  };
  std::vector<std::pair<size_t, std::string>> order;  // depth, folded
  order.reserve(folders.size());
  for (const auto& [folded, rel] : folders) {
    if (mayClean(mayClean, folded)) {
      order.emplace_back(std::count(folded.begin(), folded.end(), PathDelim), folded);
    }
  }
  // Deepest first, so that a folder emptied by its children's removal goes as well.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  for (const auto& entry : order) {
    // rmdir removes only an empty folder: one that holds anything stays, whenever that
    // came into it.
    Os().RemoveDir(walkable.at(entry.second));
  }
}
