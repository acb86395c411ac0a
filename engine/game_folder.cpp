#include "engine/game_folder.h"

#include "engine/settings_names.h"
#include "support/file_utils.h"
#include "support/paths.h"

bool IsGameFolder(const std::string& folder) {
  if (folder.empty() || !DirectoryExists(folder)) return false;
  const std::string dir = IncludeTrailingPathDelimiter(folder);
  // What TModsHandler::Init binds: the game's settings file, else the default mods folder.
  return FileExists(dir + Settings::FileName) || DirectoryExists(dir + Settings::DefaultModsFolder);
}
