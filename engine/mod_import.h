// Adding a mod from an archive (zip, 7z, rar, tar with its compressions) or from a folder.
//
// The files go to a hidden temporary folder inside the mods folder first, and the mod's
// folder is renamed into place only when every file is there: an error, a cancel or a kill
// never leaves half a mod under the mod's name, and adding never replaces anything.
#pragma once

#include <string>

class TModsHandler;

enum class ImportStatus {
  Added,      // the mod is in the mods folder, and in handler.AllMods
  BadSource,  // no such file or folder, unreadable, or not an archive of a format read
  BadName,    // the name is not one a mod's folder can have
  NameTaken,  // a mod (or a file) of that name is in the mods folder already
  Refused,    // encrypted, larger than the free space, a likely archive bomb, no files
};

struct ImportResult {
  ImportStatus status = ImportStatus::Refused;
  std::string name;  // the mod's name: the one given, else DefaultModName(source)
};

// The name a mod added from source gets when none is given: an archive's file name
// without its extension (".tar.gz" and its kin count as one), a folder's name as it is.
std::string DefaultModName(const std::string& source);

// Adds the archive or folder at source as the new mod name (empty: DefaultModName). The
// mod's folder is, of what source holds: the one folder when it holds one folder and
// nothing else; the mod's folder inside a MODS folder; the folder whose sub-folders the
// game folder has too (so that its files land where the game expects them); else the
// root, which the log then says. What lies outside the mod's folder is left out, each
// top entry of it named in the log.
//
// Entries that could reach outside the mod or that Windows could not hold are skipped
// with a log line each: absolute paths, "..", links, hard links, special files, names
// with < > : " | ? * \ or control characters, ending in a dot or blank, or reserved device
// names (CON, NUL, COM1, ...); of two entries whose paths differ only in letter case the
// first is kept. Refused with a message and nothing written: an encrypted archive, one
// that unpacks to more than the free space of the mods folder's disk, and one with an
// entry that unpacks to more than 1,000 times the archive bytes read for it.
//
// Refusals go through ErrorBox and come back as the status; file errors (a damaged
// archive, a full disk) throw EFileError naming the file and the reason; a cancel through
// the progress seam throws ECancelled. Progress is reported in bytes: of the archive read,
// or of the folder's files copied. Run it inside an OperationScope, as any operation.
ImportResult ImportMod(TModsHandler& handler, const std::string& source,
                       const std::string& name = std::string());

// Removes the temporary folders that an import killed part-way left in the mods folder,
// once the process that made them is gone. OperationScope calls it.
void RemoveStaleImports(const TModsHandler& handler);
