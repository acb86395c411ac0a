// Creating a mod's folder tree under a target folder and removing empty folders again.
#include "engine/install_log.h"
#include "engine/listing.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "support/file_utils.h"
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
    if (LogCreateDir(full) && record != nullptr) record->push_back(InstallLogTag::NewFldr + dir.Name);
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
