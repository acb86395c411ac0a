#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_codec.h"

namespace {

using Strings = std::vector<std::string>;

TEST(TextCodec, SplitLinesAtCrLfAndCrLf) {
  struct Case {
    std::string text;
    Strings lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"\r\n\r\n", {"", ""}},
      {"a\r", {"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextCodec, AnsiDecodesAsWindows1252) {
  struct Case {
    std::string ansi;
    std::string utf8;
  };
  const Case cases[] = {
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x9F", "\xC5\xB8"},      // Y with diaeresis
      {"\xE9", "\xC3\xA9"},
      // The five bytes the code page leaves undefined read as the C1 controls, as on Windows.
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
    TextEncoding used;
    EXPECT_EQ(EncodeText(c.utf8, TextEncoding::Ansi, used), c.ansi);
    EXPECT_EQ(used, TextEncoding::Ansi);
  }
}

TEST(TextCodec, AnsiFallsBackToUtf8BomInsteadOfSubstitutes) {
  const std::string texts[] = {
      "\xD0\x96",           // Cyrillic
      "a\xF0\x9F\x98\x80",  // outside the basic plane
      "bad \xFF bytes",     // not UTF-8 at all: kept byte for byte
      "\xC3",               // cut short
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(FitsAnsi(text));
    TextEncoding used;
    EXPECT_EQ(EncodeText(text, TextEncoding::Ansi, used), "\xEF\xBB\xBF" + text);
    EXPECT_EQ(used, TextEncoding::Utf8Bom);
  }
  EXPECT_TRUE(FitsAnsi("plain \xE2\x82\xAC \xC3\xBF"));
}

TEST(TextCodec, Utf16RoundTripsSurrogatePairs) {
  const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80z";
  for (TextEncoding encoding : {TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
    TextEncoding used;
    std::string bytes = EncodeText(text, encoding, used);
    EXPECT_EQ(used, encoding);
    EXPECT_EQ(bytes.size(), 2u + 2 * 6);  // mark, five units, a surrogate pair
    TextEncoding detected;
    EXPECT_EQ(DecodeText(bytes, detected), text);
    EXPECT_EQ(detected, encoding);
  }
  TextEncoding detected;
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x41\x00\x00\xD8", 6), detected), "A\xEF\xBF\xBD")
      << "a lone surrogate reads as the replacement character";
}

}  // namespace
