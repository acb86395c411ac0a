/*
 * Keeps the program's arguments, as given to SetProgramArgs, and answers whether a one-letter
 * switch was passed; FirstCharOf is a character search helper.
 */
#include <cctype>
#include <string>
#include <vector>

#include "support/file_utils.h"

namespace {
std::vector<std::string>& ProgramArgs() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

int FirstCharOf(const std::string& text, const std::string& chars) {
  const size_t pos = text.find_first_of(chars);
  // Returns a 1-based position, e.g. 3 for "ab,c" searched with ",", or -1 when no character is
  // found.
  return pos == std::string::npos ? -1 : static_cast<int>(pos) + 1;
}

bool HasSwitch(char letter) {
  const int wanted = std::toupper(static_cast<unsigned char>(letter));
  for (const std::string& arg : ProgramArgs()) {
    // Only the first letter after '-' or '/' is compared, without regard to case, so "-Verbose"
    // counts as switch v.
    if (arg.size() >= 2 && (arg[0] == '-' || arg[0] == '/') &&
        std::toupper(static_cast<unsigned char>(arg[1])) == wanted) {
      return true;
    }
  }
  return false;
}

void SetProgramArgs(std::vector<std::string> args) { ProgramArgs() = std::move(args); }
