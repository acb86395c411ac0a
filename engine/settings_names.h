// The names in the settings files: the game folder's and the mods folder's "JSGME.INI",
// their sections and keys, and the mods folder's own sub-folders. Stored files and the
// outside mod enabler that shares them rely on every one of these spellings.
#pragma once

namespace Settings {

inline constexpr const char* FileName = "JSGME.INI";

// The mods folder's settings file.
inline constexpr const char* ModsSection = "MODS";                 // name=activation stamp
inline constexpr const char* UpdateFlagsSection = "ZEPH SETTINGS"; // name=update flags
inline constexpr const char* GroupsSection = "ZEPH GROUPS";        // group=quoted members
inline constexpr const char* DependenciesSection = "DEPENDANCIES"; // name=quoted names
inline constexpr const char* OptionsSection = "ZEPH OPTIONS";      // the keys below, and the window's
inline constexpr const char* BackupMaskKey = "Backup Mask";
inline constexpr const char* DocFolderKey = "Doc Folder";
inline constexpr const char* DefaultFlagsKey = "Default Flags";

// The game folder's settings file: which folder is the mods folder.
inline constexpr const char* ModsFolderSection = "MODS FOLDER";
inline constexpr const char* ModsFolderKey = "Name";
inline constexpr const char* DefaultModsFolder = "MODS";

// Inside the mods folder; never taken for mods.
inline constexpr const char* BackupFolder = "!BACKUP";
inline constexpr const char* InstallLogsFolder = "!INSTLOGS";

}  // namespace Settings
