// One entry of a directory listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TExtFileInfo {
  std::string Name;      // full path, or relative to the listed folder
  int64_t Size = 0;      // bytes; 0 for folders
  int32_t Attribs = 0;   // FileAttr bits
  double LastWrite = 0;  // UTC date-time value; 0 when unknown or in 2300 or later
  int64_t MtimeNs = 0;   // the same time to the nanosecond, as the file system holds it
  uint64_t Volume = 0;   // the file's identity: its file system and its id on it
  uint64_t FileId = 0;
};

using TExtFileInfoArr = std::vector<TExtFileInfo>;
