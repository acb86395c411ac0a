#include "engine/markers.h"

#include <string_view>

#include "support/paths.h"

namespace {
constexpr std::string_view RemoveTag = "-remove";
constexpr std::string_view ConflictExt = ".conflict";
}  // namespace

// "x.cfg-remove": the extension holds "-remove" (letter case counts); the target is the
// path with the first "-remove" of the extension taken out.
std::string RemovalTarget(const TExtFileInfo& file) {
  if (file.Size != 0) return {};
  const std::string ext = ExtractFileExt(file.Name);
  const size_t at = ext.find(RemoveTag);
  if (at == std::string::npos) return {};
  std::string target = file.Name;
  target.erase(file.Name.size() - ext.size() + at, 7);
  return target;
}

bool IsConflictMarker(const TExtFileInfo& file) {
  return file.Size == 0 && SameTextAscii(ExtractFileExt(file.Name), ConflictExt);
}

bool HasMarkerName(const std::string& name) {
  const std::string ext = ExtractFileExt(name);
  return ext.find(RemoveTag) != std::string::npos || SameTextAscii(ext, ConflictExt);
}
