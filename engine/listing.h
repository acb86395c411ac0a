// The directory listing every engine operation sees a folder through.
#pragma once

#include <cstdint>
#include <string>

#include "support/file_info.h"

// Lists Path depth first: in each folder its sub-folders (each followed at once by its
// subtree when recursing), then its files. Hidden and system folders are neither listed
// nor entered; at depth 0 a folder named skipFolder (the "Doc Folder" option) is skipped.
// Names are relative to
// Path as given unless fullPath. Entries with names a folder cannot hold are skipped and
// reported once in the log. A caller that takes hidden and system files alike and never
// asks a file's Hidden or System bit passes fileDosBits false: the bits are then not read
// for files (a call per file less), and may be missing from their Attribs.
void ListFiles(const std::string& path, const std::string& mask, bool recurse, bool fullPath,
               uint32_t attr, TExtFileInfoArr& arr, const std::string& skipFolder,
               bool fileDosBits = true);
void ListDirs(const std::string& path, bool recurse, bool fullPath, TExtFileInfoArr& arr,
              const std::string& skipFolder);
int32_t CountFiles(const std::string& path, const std::string& mask, bool recurse, uint32_t attr);
