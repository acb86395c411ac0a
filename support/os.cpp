#include "support/os.h"

#include <string>
#include <system_error>

// The platform's layer, defined by the platform file (os_posix.cpp or os_win32.cpp).
OsLayer& PlatformOsLayer();

namespace {
OsLayer* currentLayer = nullptr;
}  // namespace

std::string OsError::Message() const { return std::system_category().message(code); }

OsLayer& NativeOs() { return PlatformOsLayer(); }

OsLayer& Os() { return currentLayer != nullptr ? *currentLayer : PlatformOsLayer(); }

OsLayer* SetOs(OsLayer* layer) {
  OsLayer* previous = currentLayer;  // nullptr: the default was in use
  currentLayer = layer;
  return previous;
}

std::string TempNameBeside(const std::string& name, uint32_t pid, unsigned n, const char* ext) {
  return "." + name + "." + std::to_string(pid) + "-" + std::to_string(n) + ext;
}

bool IsTempNameOf(const std::string& name, uint32_t pid) {
  // "." name "." pid "-" digits (".copy" | ".tmp")
  std::string ext;
  for (const char* known : {".copy", ".tmp"}) {
    const std::string k = known;
    if (name.size() > k.size() && name.compare(name.size() - k.size(), k.size(), k) == 0) ext = k;
  }
  if (ext.empty() || name.size() < 2 || name[0] != '.') return false;
  const std::string stem = name.substr(0, name.size() - ext.size());
  const size_t dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 1 == stem.size()) return false;
  for (size_t i = dash + 1; i < stem.size(); ++i) {
    if (stem[i] < '0' || stem[i] > '9') return false;
  }
  const std::string pidText = "." + std::to_string(pid);
  return dash > pidText.size() && stem.compare(dash - pidText.size(), pidText.size(), pidText) == 0;
}
