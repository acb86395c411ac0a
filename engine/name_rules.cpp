/*
 * Checks the names a user may give and returns the reason a name is refused, with an empty string
 * meaning the name is accepted. CheckFolderName trims the typed text and passes the rest to
 * FolderNameProblem. FolderNameProblem applies the forbidden-character, dots-only, control,
 * edge-blank, dot and semicolon rules in that order, then the device-name test. GroupNameProblem
 * applies a lighter set of rules to settings keys. WindowsNameProblem checks only what Windows
 * refuses. Both it and FolderNameProblem share IsReservedDeviceName.
 */
#include "engine/name_rules.h"

#include <cstring>

#include "support/paths.h"

namespace {

// Every byte up to 0x20 counts: the space and the ASCII control characters. The unsigned cast
// keeps bytes of UTF-8 sequences, which are negative as char, from matching.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string NonValidCharactersMessage() {
  return std::string("Non valid characters: ") + ForbiddenNameChars;
}

bool IsReservedDeviceName(std::string_view name) {
  // Windows ignores blanks before the extension.
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // By now base is the text before the first dot, with blanks at its end dropped; a name without a
  // dot is taken whole, since find gives npos. For example, "Nul .txt" gives "Nul", upper-cased
  // here to "NUL" so the list below matches in any case.
  base = UpperAscii(base);
  static const char* const Reserved[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* reserved : Reserved) {
    if (base == reserved) return true;
  }
  // A COM or LPT name needs at least one character after its three-letter prefix, so "COM" alone
  // is not reserved here.
  if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  // The rest after the prefix must be exactly one digit from 1 to 9, or exactly one of the three
  // two-byte sequences. So "COM0" and "LPT10" are not reserved.
  const std::string_view number = std::string_view(base).substr(3);
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";  // superscript 1, 2 and 3
}

// The first failing check gives the reason, in this order: a control byte, a listed character, a
// trailing dot or blank, then a device name. An empty name passes them all.
std::string WindowsNameProblem(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return "a name with a control character";
    // strchr also matches the string's own terminator, so a NUL byte has to be kept out of the
    // search.
    if (c != '\0' && std::strchr("<>:\"|?*\\", c) != nullptr) {
      return "a name with a character Windows does not allow (< > : \" | ? * \\)";
    }
  }
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
    return "a name that ends with a dot or a blank";
  }
  if (IsReservedDeviceName(name)) return "a device name Windows reserves";
  return std::string();
}

std::string FolderNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.find_first_of(ForbiddenNameChars) != std::string_view::npos) {
    return NonValidCharactersMessage();
  }
  // A name of dots only, such as "." or "..", is refused here.
  if (name.find_first_not_of('.') == std::string_view::npos) {
    return "\"" + std::string(name) + "\" cannot be a folder name";
  }
  if (IsUnsafeEntryName(name)) return "a folder name cannot hold control characters";
  if (IsBlankOrControl(name.front()) || IsBlankOrControl(name.back())) {
    return "a folder name cannot begin or end with a blank";
  }
  // Windows drops a trailing dot, which would part the folder from its name.
  if (name.back() == '.') return "a folder name cannot end with a dot";
  // The scan takes a folder whose name begins with a dot for a hidden one, not a mod.
  if (name.front() == '.') return "a folder name cannot begin with a dot";
  // The settings file would read the mod's line as a comment.
  if (name.front() == ';') return "a folder name cannot begin with a semicolon";
  // This test comes after the shape rules, so "CON" is refused as a device name, while "CON." is
  // refused for its trailing dot.
  if (IsReservedDeviceName(name)) {
    return "\"" + std::string(name) + "\" is a device name Windows reserves";
  }
  return std::string();
}

std::string GroupNameProblem(std::string_view name) {
  if (name.empty()) return "the group name is empty";
  for (const char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Bytes below 0x20 and DEL are refused; bytes of 0x80 and above, as in UTF-8 letters, pass.
    if (b < 0x20 || b == 0x7F) return "a group name cannot hold control characters";
  }
  // No control byte is left by this point, so only a space at either end fails here.
  if (IsBlankOrControl(name.front()) || IsBlankOrControl(name.back())) {
    return "a group name cannot begin or end with a blank";
  }
  if (name.front() == ';') return "a group name cannot begin with a semicolon";
  return std::string();
}

std::string CheckFolderName(std::string_view typed, std::string& why) {
  why.clear();
  // A forbidden character is refused wherever it stands, the ends included.
  if (typed.find_first_of(ForbiddenNameChars) != std::string_view::npos) {
    why = NonValidCharactersMessage();
    return std::string();
  }
  size_t first = 0;
  size_t last = typed.size();
  while (first < last && IsBlankOrControl(typed[first])) ++first;
  while (last > first && IsBlankOrControl(typed[last - 1])) --last;
  // For example, "  My Mod\t" trims to "My Mod". A typed name of blanks only trims to "" and gets
  // the empty-name reason.
  const std::string name(typed.substr(first, last - first));
  why = FolderNameProblem(name);
  // The trimmed name comes back only when why stayed empty, so a caller may test either the result
  // or why.
  return why.empty() ? name : std::string();
}
