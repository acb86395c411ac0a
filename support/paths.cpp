/*
 * Path and name helpers: splitting paths on the native delimiter, swapping delimiters, changing
 * ASCII case, and a case fold covering ASCII and the Windows-1252 letters. MatchesMask folds both
 * name and mask with FoldCase and hands them to WildMatch, so the wildcard walk only compares
 * bytes. IsSafeRelativePath and IsUnsafeEntryName check names read from files before they are
 * joined to folders.
 */
#include "support/paths.h"

#include <algorithm>
#include <cstdint>

#include "support/utf8.h"

namespace {
// Both delimiters count here on every platform, so stored backslash paths are checked the same way
// on POSIX.
bool IsDelim(char c) { return c == '/' || c == '\\'; }

char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Lower case of the letters of Windows-1252 (ASCII, Latin-1 and the few letters in
// 0x80-0x9F); anything else stays.
uint32_t FoldCodePoint(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  // Latin-1 capitals from 0xC0 to 0xDE sit 32 below their small letters, e.g. 0xC9 folds to 0xE9;
  // 0xD7 is the multiplication sign and stays.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  // The Windows-1252 capitals below sit one below their small letters in Unicode, e.g. 0x0160
  // folds to 0x0161; Y diaeresis folds to the Latin-1 letter 0xFF.
  switch (cp) {
    case 0x0160:  // S caron
    case 0x0152:  // OE
    case 0x017D:  // Z caron
      return cp + 1;
    case 0x0178:  // Y diaeresis
      return 0xFF;
    default:
      return cp;
  }
}

// Wildcard match of folded texts: "*" any run, "?" one character (a whole UTF-8
// sequence).
bool WildMatch(std::string_view name, std::string_view mask) {
  // A greedy walk with one backtrack point: starMask is the last '*' seen and starName the place
  // in name it covers up to. On a mismatch the star takes one more character and matching resumes
  // after it. For "a.b.bak" against "*.bak", the first '.' leads to a mismatch, so the star grows
  // until it covers "a.b".
  size_t n = 0, m = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  // Length of the UTF-8 sequence at i; a byte that does not decode counts as one character, so the
  // walk always moves on.
  const auto charLen = [&](size_t i) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(name, i, cp);
    return len == 0 ? size_t{1} : len;
  };
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && mask[m] == '?') {
      ++m;
      // '?' steps over a whole multi-byte character of name but over only one byte of mask.
      n += charLen(n);
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      starName += charLen(starName);
      n = starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Stars left at the end of mask match the empty rest of name; any other leftover mask means no
  // match.
  return m == mask.size();
}
}  // namespace

std::string IncludeTrailingPathDelimiter(std::string path) {
  // An empty path becomes the lone delimiter.
  if (path.empty() || path.back() != PathDelim) path += PathDelim;
  return path;
}

std::string ExcludeTrailingPathDelimiter(std::string path) {
  // Only one delimiter is removed, and the root "/" comes back empty.
  if (!path.empty() && path.back() == PathDelim) path.pop_back();
  return path;
}

std::string ExtractFileDrive(std::string_view path) {
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
  // UNC form: the drive runs up to the delimiter after the share name, e.g. "\\srv\sh\dir" gives
  // "\\srv\sh". Without a delimiter after the server or the share, the whole path is returned.
  if (path.size() >= 2 && IsDelim(path[0]) && IsDelim(path[1])) {
    // \\server\share
    size_t pos = path.find_first_of("\\/", 2);
    if (pos != std::string_view::npos) pos = path.find_first_of("\\/", pos + 1);
    return std::string(path.substr(0, pos));
  }
  return std::string();
#else
  return (!path.empty() && path[0] == '/') ? std::string("/") : std::string();
#endif
}

std::string ExtractFileName(std::string_view path) {
  // Only the native delimiter splits here, so a foreign delimiter stays part of the name.
  const size_t pos = path.rfind(PathDelim);
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const size_t pos = path.rfind(PathDelim);
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string ExtractFileExt(std::string_view path) {
  // Searching the name alone keeps a dot in a folder name from counting, e.g. "a.d\f" on Windows
  // gives "".
  const std::string name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ToNativeDelims(std::string path) {
  // Replaces the other platform's delimiter: '/' becomes '\' on Windows, and '\' becomes '/' on
  // POSIX.
  std::replace(path.begin(), path.end(), PathDelim == '/' ? '\\' : '/', PathDelim);
  return path;
}

std::string ToBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = LowerAsciiChar(c);
  return text;
}

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
  }
  return true;
}

void AppendFolded(std::string& out, std::string_view text) {
  // Most names are ASCII: those are folded in place, in one pass.
  const size_t start = out.size();
  out.append(text);
  // high collects the OR of every byte, so one test afterwards tells whether any byte is 0x80 or
  // above.
  unsigned char high = 0;
  for (char *at = out.data() + start, *end = out.data() + out.size(); at != end; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    high |= c;
    *at = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  if (high < 0x80) return;
  // For non-ASCII text the fast-pass output is dropped, and the text is rebuilt from the original
  // by decoding each UTF-8 sequence.
  out.resize(start);
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += LowerAsciiChar(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, i, cp);
    // A byte that is not valid UTF-8 is copied unchanged.
    if (len == 0) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const uint32_t folded = FoldCodePoint(cp);
    if (folded == cp) {
      // A character that does not fold keeps its original bytes rather than being encoded again.
      out.append(text.substr(i, len));
    } else {
      AppendUtf8(out, folded);
    }
    i += len;
  }
}

std::string FoldCase(std::string_view text) {
  std::string out;
  AppendFolded(out, text);
  return out;
}

const std::string& FoldCaseScratch(std::string_view text) {
  // One buffer per thread; the returned reference is overwritten by the next call on the same
  // thread.
  thread_local std::string folded;
  folded.clear();
  AppendFolded(folded, text);
  return folded;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  // "*" matches every name, and so does "*.*", with or without a dot, as a Windows listing
  // does.
  if (mask == "*.*" || mask == "*") return true;
  // Folding both sides first lets WildMatch compare bytes exactly.
  return WildMatch(FoldCase(name), FoldCase(mask));
}

bool IsSafeRelativePath(std::string_view relPath) {
  // A leading '/' or '\' and a drive form such as "C:" are refused on every platform.
  if (relPath.empty() || IsDelim(relPath[0])) return false;
  if (relPath.size() >= 2 && relPath[1] == ':') return false;
  size_t start = 0;
  // Using <= also visits the empty component after a trailing delimiter. Each component between
  // either delimiter is compared with ".." exactly, so "..." or "a..b" pass.
  while (start <= relPath.size()) {
    size_t end = start;
    while (end < relPath.size() && !IsDelim(relPath[end])) ++end;
    if (relPath.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsUnsafeEntryName(std::string_view name) {
  for (const char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Control bytes and DEL are refused, while bytes of 0x80 and above (UTF-8) are accepted.
    if (b < 0x20 || b == 0x7F) return true;
#ifndef _WIN32
    if (c == '\\') return true;
#endif
  }
  return false;
}
