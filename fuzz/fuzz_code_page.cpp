// Fuzzes the code-page conversions: Windows-1252 <-> UTF-8, byte-order marks and UTF-16.
//
// Properties, for any bytes:
//  - AnsiToUtf8 gives well-formed UTF-8, character by character the Windows-1252 table
//    below (the five bytes it leaves undefined read as the C1 controls, as on Windows).
//  - Byte for byte: ANSI bytes that DecodeText reads as ANSI (no byte-order mark at the
//    start) are written back by EncodeText(Ansi) unchanged; bytes that start like a mark
//    are written as UTF-8 with a mark instead, so that they read back as the same text.
//  - For well-formed UTF-8 text, every encoding reads back as the text itself, in the
//    encoding EncodeText reports; ANSI is used exactly when the code page holds the
//    text (FitsAnsi agrees with the table) and it cannot be taken for a mark.
//  - DecodeText then EncodeText in the detected encoding gives the bytes back where the
//    bytes are well formed (ANSI, UTF-8 with a mark, even-length UTF-16 without lone
//    surrogates), and is a fixed point after one round everywhere else.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "support/text_codec.h"

namespace {

// Windows-1252 0x80-0x9F; 0x00-0x7F and 0xA0-0xFF are the same code points.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighTable[byte - 0x80] : byte;
}

std::string AnsiOracle(const std::string& bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8For(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

// The ANSI bytes of well-formed UTF-8 text; false when a character has no byte.
bool ToAnsiOracle(const std::string& utf8, std::string& out) {
  static const std::map<std::string, char> bytesOf = [] {
    std::map<std::string, char> table;
    for (unsigned b = 0; b < 256; ++b) {
      std::string character;
      AppendUtf8For(character, CodePointOf(static_cast<unsigned char>(b)));
      table.emplace(character, static_cast<char>(b));
    }
    return table;
  }();
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const auto found = bytesOf.find(utf8.substr(i, length));
    if (found == bytesOf.end()) return false;
    out += found->second;
    i += length;
  }
  return true;
}

bool StartsLikeMark(const std::string& bytes) {
  return StartsWith(bytes, "\xEF\xBB\xBF") || StartsWith(bytes, "\xFF\xFE") ||
         StartsWith(bytes, "\xFE\xFF");
}

// Even length and every surrogate in a pair: the UTF-16 that decodes without loss.
bool IsWellFormedUtf16(const std::string& bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return false;
  auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t i = 2; i < bytes.size(); i += 2) {
    const int u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return false;
      const int low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      i += 2;
    }
  }
  return true;
}

void CheckAnsiBytes(const std::string& bytes) {
  const std::string utf8 = AnsiToUtf8(bytes);
  FUZZ_CHECK(IsValidUtf8(utf8));
  FUZZ_CHECK(utf8 == AnsiOracle(bytes));
  FUZZ_CHECK(FitsAnsi(utf8));
  TextEncoding used;
  const std::string written = EncodeText(utf8, TextEncoding::Ansi, used);
  if (StartsLikeMark(bytes)) {
    FUZZ_CHECK(used == TextEncoding::Utf8Bom);
  } else {
    FUZZ_CHECK(used == TextEncoding::Ansi);
    FUZZ_CHECK(written == bytes);
  }
  TextEncoding detected;
  FUZZ_CHECK(DecodeText(written, detected) == utf8);
  FUZZ_CHECK(detected == used);
}

void CheckText(const std::string& text) {
  const bool valid = IsValidUtf8(text);
  std::string ansi;
  const bool inCodePage = valid && ToAnsiOracle(text, ansi);
  FUZZ_CHECK(FitsAnsi(text) == inCodePage);
  for (TextEncoding wanted :
       {TextEncoding::Ansi, TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
    TextEncoding used;
    const std::string bytes = EncodeText(text, wanted, used);
    if (wanted == TextEncoding::Ansi) {
      const bool ansiUsed = inCodePage && !StartsLikeMark(ansi);
      FUZZ_CHECK((used == TextEncoding::Ansi) == ansiUsed);
      if (ansiUsed) FUZZ_CHECK(bytes == ansi);
      if (!ansiUsed) FUZZ_CHECK(used == TextEncoding::Utf8Bom);
    } else {
      FUZZ_CHECK(used == wanted);
    }
    TextEncoding detected;
    const std::string read = DecodeText(bytes, detected);
    FUZZ_CHECK(detected == used);
    if (valid || used == TextEncoding::Utf8Bom) FUZZ_CHECK(read == text);
    if (used != TextEncoding::Utf8Bom) FUZZ_CHECK(IsValidUtf8(read));
  }
}

void CheckDecodeEncode(const std::string& bytes) {
  TextEncoding detected;
  const std::string text = DecodeText(bytes, detected);
  if (detected != TextEncoding::Utf8Bom) FUZZ_CHECK(IsValidUtf8(text));
  TextEncoding used;
  const std::string again = EncodeText(text, detected, used);
  FUZZ_CHECK(used == detected);
  const bool exact = detected == TextEncoding::Ansi || detected == TextEncoding::Utf8Bom ||
                     IsWellFormedUtf16(bytes, detected == TextEncoding::Utf16BE);
  if (exact) FUZZ_CHECK(again == bytes);
  TextEncoding detectedAgain;
  FUZZ_CHECK(DecodeText(again, detectedAgain) == text);
  FUZZ_CHECK(detectedAgain == detected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckAnsiBytes(bytes);
  CheckText(bytes);
  CheckDecodeEncode(bytes);
  return 0;
}
