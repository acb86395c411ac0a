// Text files: byte-order marks, Windows-1252 and line splitting.
//
// Windows-1252 is converted through two tables built once from iconv (on Windows from the
// system's own code page table), so that the per-character work is a lookup. iconv rejects the five bytes that the code page leaves
// undefined; Windows maps them to the C1 controls of the same number, and so do we, which
// also makes every ANSI file survive a read and a write byte for byte.
#include "support/text_codec.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "support/utf8.h"

namespace {

constexpr char32_t kNoChar = 0xFFFFFFFF;

struct Cp1252Tables {
  std::array<char32_t, 256> toUnicode{};
  std::unordered_map<char32_t, unsigned char> fromUnicode;
};

#ifdef _WIN32
// The system's own table of code page 1252. Without MB_ERR_INVALID_CHARS, Windows maps the
// five undefined bytes to the C1 controls, as the iconv path below does by hand.
Cp1252Tables BuildTables() {
  Cp1252Tables tables;
  for (unsigned b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2] = {};
    char32_t c = MultiByteToWideChar(1252, 0, &in, 1, out, 2) == 1 ? out[0] : kNoChar;
    if (c == kNoChar) c = b;
    tables.toUnicode[b] = c;
    tables.fromUnicode.emplace(c, static_cast<unsigned char>(b));
  }
  return tables;
}
#else
char32_t DecodeOneWithIconv(iconv_t cd, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1;
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
      outLeft != sizeof out - 4) {
    return kNoChar;
  }
  // UTF-32LE: no byte-order mark, four bytes.
  auto u = [&](int i) { return static_cast<char32_t>(static_cast<unsigned char>(out[i])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

Cp1252Tables BuildTables() {
  iconv_t cd = iconv_open("UTF-32LE", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("The system cannot convert the Windows-1252 code page (iconv)");
  }
  Cp1252Tables tables;
  for (unsigned b = 0; b < 256; ++b) {
    char32_t c = DecodeOneWithIconv(cd, static_cast<unsigned char>(b));
    if (c == kNoChar) c = b;  // 0x81 0x8D 0x8F 0x90 0x9D, as Windows maps them
    tables.toUnicode[b] = c;
    tables.fromUnicode.emplace(c, static_cast<unsigned char>(b));
  }
  iconv_close(cd);
  return tables;
}
#endif

const Cp1252Tables& Tables() {
  static const Cp1252Tables tables = BuildTables();
  return tables;
}

// Reads one UTF-8 sequence at pos and advances pos; kNoChar for a malformed sequence
// (pos then moves by one byte).
char32_t NextUtf8(const std::string& s, size_t& pos) {
  char32_t c = 0;
  const size_t len = DecodeUtf8(s, pos, c);
  pos += len == 0 ? 1 : len;
  return len == 0 ? kNoChar : c;
}

std::string DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unitAt = [&](size_t i) -> char16_t {
    auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    return static_cast<char16_t>((hi << 8) | lo);
  };
  size_t i = start;
  while (i + 1 < bytes.size()) {
    char16_t unit = unitAt(i);
    i += 2;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
      char16_t low = unitAt(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);  // a lone surrogate has no UTF-8 form
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
  auto put = [&](char32_t unit) {
    char hi = static_cast<char>((unit >> 8) & 0xFF);
    char lo = static_cast<char>(unit & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  if (c >= 0x10000) {
    c -= 0x10000;
    put(0xD800 + (c >> 10));
    put(0xDC00 + (c & 0x3FF));
  } else {
    put(c);
  }
}

std::string EncodeUtf16(const std::string& utf8, bool bigEndian) {
  std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
  out.reserve(2 + utf8.size() * 2);
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = NextUtf8(utf8, pos);
    AppendUtf16(out, c == kNoChar ? 0xFFFD : c, bigEndian);
  }
  return out;
}

bool HasPrefix(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// Copies the run of ASCII at pos in text, which is the same in both codings, to out as it
// is; returns the position after it.
size_t AppendAsciiRun(const std::string& text, size_t pos, std::string& out) {
  size_t end = pos;
  while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
  out.append(text, pos, end - pos);
  return end;
}

}  // namespace

std::string AnsiToUtf8(const std::string& bytes) {
  const auto& table = Tables().toUnicode;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    if (b < 0x80) {
      pos = AppendAsciiRun(bytes, pos, out);
    } else {
      AppendUtf8(out, table[b]);
      ++pos;
    }
  }
  return out;
}

std::string DecodeText(const std::string& bytes, TextEncoding& detected) {
  if (HasPrefix(bytes, "\xEF\xBB\xBF", 3)) {
    detected = TextEncoding::Utf8Bom;
    return bytes.substr(3);
  }
  if (HasPrefix(bytes, "\xFF\xFE", 2)) {
    detected = TextEncoding::Utf16LE;
    return DecodeUtf16(bytes, 2, false);
  }
  if (HasPrefix(bytes, "\xFE\xFF", 2)) {
    detected = TextEncoding::Utf16BE;
    return DecodeUtf16(bytes, 2, true);
  }
  detected = TextEncoding::Ansi;
  return AnsiToUtf8(bytes);
}

bool FitsAnsi(const std::string& utf8) {
  const auto& fromUnicode = Tables().fromUnicode;
  size_t pos = 0;
  while (pos < utf8.size()) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      ++pos;
      continue;
    }
    char32_t c = NextUtf8(utf8, pos);
    if (c == kNoChar || fromUnicode.find(c) == fromUnicode.end()) return false;
  }
  return true;
}

std::string EncodeText(const std::string& utf8, TextEncoding wanted, TextEncoding& used) {
  switch (wanted) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
      used = wanted;
      return EncodeUtf16(utf8, wanted == TextEncoding::Utf16BE);
    case TextEncoding::Ansi: {
      const auto& fromUnicode = Tables().fromUnicode;
      std::string out;
      out.reserve(utf8.size());
      size_t pos = 0;
      bool fits = true;
      while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
          pos = AppendAsciiRun(utf8, pos, out);
          continue;
        }
        char32_t c = NextUtf8(utf8, pos);
        auto found = c == kNoChar ? fromUnicode.end() : fromUnicode.find(c);
        if (found == fromUnicode.end()) {
          fits = false;
          break;
        }
        out += static_cast<char>(found->second);
      }
      // ANSI bytes that begin like a byte-order mark ("\xEF\xBB\xBF" is "ï»¿", "\xFF\xFE"
      // is "ÿþ") would be read back as UTF-8 or UTF-16 and come back as other text.
      const bool readsAsMark = HasPrefix(out, "\xEF\xBB\xBF", 3) || HasPrefix(out, "\xFF\xFE", 2) ||
                               HasPrefix(out, "\xFE\xFF", 2);
      if (fits && !readsAsMark) {
        used = TextEncoding::Ansi;
        return out;
      }
      // Else UTF-8 with a mark: a substitute for what the code page cannot hold would
      // lose it for good.
      [[fallthrough]];
    }
    case TextEncoding::Utf8Bom:
      used = TextEncoding::Utf8Bom;
      return "\xEF\xBB\xBF" + utf8;
  }
  used = TextEncoding::Utf8Bom;
  return "\xEF\xBB\xBF" + utf8;
}

std::string EncodeText(std::string&& utf8, TextEncoding wanted, TextEncoding& used) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (wanted == TextEncoding::Ansi && ascii) {
    used = TextEncoding::Ansi;
    return std::move(utf8);
  }
  return EncodeText(static_cast<const std::string&>(utf8), wanted, used);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  const size_t size = text.size();
  // Sized once, a line per break (CR LF being one): a large log's list is not copied as
  // it grows.
  size_t breaks = 0;
  for (size_t i = 0; i < size; ++i) {
    breaks += text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n'));
  }
  lines.reserve(breaks + 1);
  size_t start = 0;
  while (start < size) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.emplace_back(text, start, size - start);
      break;
    }
    lines.emplace_back(text, start, end - start);
    start = end + ((text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}
