#include "engine/markers.h"

#include "support/paths.h"

// "x.cfg-remove": the extension holds "-remove" (letter case counts); the target is the
// path with the first "-remove" of the extension taken out.
std::string RemovalTarget(const TExtFileInfo& file) {
  if (file.Size != 0) return {};
  const std::string ext = ExtractFileExt(file.Name);
  const size_t at = ext.find("-remove");
  if (at == std::string::npos) return {};
  std::string target = file.Name;
  target.erase(file.Name.size() - ext.size() + at, 7);
  return target;
}

bool IsConflictMarker(const TExtFileInfo& file) {
  return file.Size == 0 && SameTextAscii(ExtractFileExt(file.Name), ".conflict");
}
