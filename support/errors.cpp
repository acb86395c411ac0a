#include "support/errors.h"

#include <cstdio>

namespace {
LostErrorSink lostErrorSink = nullptr;
}  // namespace

LostErrorSink SetLostErrorSink(LostErrorSink sink) {
  const LostErrorSink previous = lostErrorSink;
  lostErrorSink = sink;
  return previous;
}

void ReportLostError(const std::string& line) {
  if (lostErrorSink == nullptr || !lostErrorSink(line)) std::fprintf(stderr, "%s\n", line.c_str());
}

std::string FormatMessage(const std::string& pattern, const std::string& first,
                          const std::string& second) {
  // Only "%s" (filled in order) and "%%" are understood; the texts are fixed ones of
  // this program, and a substituted path is never scanned again.
  std::string result;
  result.reserve(pattern.size() + first.size() + second.size());
  int used = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's') {
        if (used == 0) result += first;
        if (used == 1) result += second;
        ++used;
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        result += '%';
        ++i;
        continue;
      }
    }
    result += pattern[i];
  }
  return result;
}
