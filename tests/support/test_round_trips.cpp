// Texts that once came back different after a write and a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/group_value.h"
#include "engine/install_log.h"
#include "fixtures/temp_folder.h"
#include "support/text_codec.h"

namespace {

// ANSI bytes that begin like a byte-order mark would be read as UTF-8 or UTF-16.
TEST(RoundTrips, AnsiTextThatStartsLikeAByteOrderMark) {
  struct Case {
    const char* text;  // UTF-8
    TextEncoding written;
  };
  const Case cases[] = {
      {"\xC3\xBF\xC3\xBE/data/a.dds", TextEncoding::Utf8Bom},  // "ÿþ": FF FE
      {"\xC3\xBE\xC3\xBF", TextEncoding::Utf8Bom},             // "þÿ": FE FF
      {"\xC3\xAF\xC2\xBB\xC2\xBFx", TextEncoding::Utf8Bom},    // "ï»¿": EF BB BF
      {"\xC3\xBF-\xC3\xBE", TextEncoding::Ansi},               // no mark: stays ANSI
      {"\xC3\xAF\xC2\xBBx", TextEncoding::Ansi},
  };
  for (const Case& c : cases) {
    TextEncoding used;
    const std::string bytes = EncodeText(c.text, TextEncoding::Ansi, used);
    EXPECT_EQ(used, c.written) << c.text;
    TextEncoding detected;
    EXPECT_EQ(DecodeText(bytes, detected), c.text);
    EXPECT_EQ(detected, c.written) << c.text;
  }
}

TEST(RoundTrips, InstallLogWhoseFirstPathStartsLikeAByteOrderMark) {
  TempFolder temp;
  const std::string file = temp / "Sky install.log";
  const TStringList lines = {"\xC3\xBF\xC3\xBE.dds", "NEWFLDR|data"};
  SaveInstallLog(file, lines);
  EXPECT_EQ(LoadInstallLog(file), lines);
}

TEST(RoundTrips, RenamedGroupMemberRightAfterAClosingQuote) {
  struct Case {
    std::string value;
    const char* oldName;
    std::string expected;
  };
  const Case cases[] = {
      // "A"B reads as A and B; quoting B in place would read as A"B.
      {R"("A"B,C)", "B", R"("A","N",C)"},
      {R"("A"B)", "B", R"("A","N")"},
      {R"("A"B,C)", "A", R"("N"B,C)"},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    const std::vector<std::string> before = ParseGroupValue(value);
    ASSERT_TRUE(ReplaceGroupMember(value, c.oldName, "N")) << c.value;
    EXPECT_EQ(value, c.expected);
    std::vector<std::string> expected = before;
    for (std::string& member : expected) {
      if (member == c.oldName) {
        member = "N";
        break;
      }
    }
    EXPECT_EQ(ParseGroupValue(value), expected) << c.value;
  }
}

}  // namespace
