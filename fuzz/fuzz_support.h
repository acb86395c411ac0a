// Shared by the fuzz targets. A broken property aborts with a message, so that libFuzzer
// keeps the input as a crash; the files a target reads and writes live in memory.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "fixtures/forwarding_os.h"

[[noreturn]] inline void FuzzFail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : FuzzFail(#condition, __FILE__, __LINE__))

// Whole-file reads and atomic writes into a map; every other call still goes to the
// real layer, and none is made by the code under test.
class MemoryOs : public ForwardingOs {
 public:
  std::map<std::string, std::string> files;

  OsError ReadFile(const std::string& path, std::string& data) override {
    const auto found = files.find(path);
    if (found == files.end()) return OsError{ENOENT};
    data = found->second;
    return {};
  }
  OsError WriteFileAtomic(const std::string& path, const std::string& data) override {
    files[path] = data;
    return {};
  }
};

// The layer installed for the whole run; each input starts with no files.
inline MemoryOs& FreshMemoryOs() {
  static MemoryOs os;
  static const ScopedOs installed(os);
  os.files.clear();
  return os;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong form, no
// surrogate, nothing past U+10FFFF. Written out here, not taken from support/utf8, so the
// check shares no code with what it checks.
inline bool IsValidUtf8(std::string_view text) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length;
    char32_t cp;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

inline void AppendUtf8For(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
