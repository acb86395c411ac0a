/*
 * Encloses a name in double quotes, doubling each quote inside it.
 */
#include "engine/quoting.h"

std::string QuoteName(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    // Example: a"b becomes "a""b".
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}
