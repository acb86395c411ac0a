#include "support/os.h"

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
