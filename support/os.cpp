/*
 * Sends every disk call to the layer SetOs installed, or to the platform's own when none is, and
 * builds and parses the names of temporary files written beside a target. SetOs hands back the
 * previous layer so a caller can put it back.
 */
#include "support/os.h"

#include <string>
#include <system_error>

// The platform's layer, defined by the platform file (os_posix.cpp or os_win32.cpp).
OsLayer& PlatformOsLayer();

namespace {
OsLayer* currentLayer = nullptr;
}  // namespace

// Codes are errno values on every platform (the Win32 layer translates its own).
std::string OsError::Message() const {
#ifdef _WIN32
  // The Win32 layer's codes are translated errno values, so the generic category gives their text.
  return std::generic_category().message(code);
#else
  return std::system_category().message(code);
#endif
}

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

bool SplitTempName(const std::string& name, std::string& base, uint32_t& pid) {
  // "." base "." pid "-" digits (".copy" | ".tmp")
  size_t end = 0;
  for (const char* ext : {".copy", ".tmp"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      end = name.size() - e.size();
    }
  }
  // end stays 0 when neither extension ends the name.
  if (end == 0 || name[0] != '.') return false;
  const size_t dash = name.rfind('-', end);
  if (dash == std::string::npos || dash + 1 == end) return false;
  for (size_t i = dash + 1; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  // For ".a.ini.42-3.tmp": end is 11, dash 9, dot 6, so pid is 42 and base "a.ini"; dot below 2
  // would leave the base empty.
  const size_t dot = name.rfind('.', dash);
  if (dot == std::string::npos || dot < 2 || dot + 1 == dash) return false;
  uint64_t value = 0;
  for (size_t i = dot + 1; i < dash; ++i) {
    // Checking before multiplying keeps value within 64 bits; the test after the loop refuses
    // anything above 32 bits.
    if (name[i] < '0' || name[i] > '9' || value > 0xFFFFFFFFu / 10) return false;
    value = value * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  if (value > 0xFFFFFFFFu) return false;
  base = name.substr(1, dot - 1);
  pid = static_cast<uint32_t>(value);
  return true;
}

bool IsTempNameOf(const std::string& name, uint32_t pid) {
  std::string base;
  uint32_t owner = 0;
  return SplitTempName(name, base, owner) && owner == pid;
}
