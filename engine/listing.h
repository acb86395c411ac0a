// The directory listing every engine operation sees a folder through.
#pragma once

#include <cstdint>
#include <string>

#include "support/file_info.h"
#include "support/os.h"

// Lists Path depth first: in each folder its sub-folders (each followed at once by its
// subtree when recursing), then its files. Hidden and system folders are neither listed
// nor entered; at depth 0 a folder named skipFolder (the "Doc Folder" option) is skipped.
// Names are relative to
// Path as given unless fullPath. Entries with names a folder cannot hold are skipped and
// reported once in the log. A caller that takes hidden and system files alike and needs
// less of each plain file says so in facts (see ListFacts): what it leaves out is then
// not read, and may be missing (with ListFacts::Identity, Size is -1 and MtimeNs and
// LastWrite 0 where the listing did not read them).
void ListFiles(const std::string& path, const std::string& mask, bool recurse, bool fullPath,
               uint32_t attr, TExtFileInfoArr& arr, const std::string& skipFolder,
               ListFacts facts = ListFacts::All);
void ListDirs(const std::string& path, bool recurse, bool fullPath, TExtFileInfoArr& arr,
              const std::string& skipFolder);
int32_t CountFiles(const std::string& path, const std::string& mask, bool recurse, uint32_t attr);
