// Fuzzes the reading of a mod's description (info.jsgme). The reader in engine/scan.cpp
// is a file-local function; this target runs the same steps on the bytes: AnsiToUtf8,
// SplitLines, the lines joined by CR LF.
//
// Properties, for any bytes:
//  - The description is well-formed UTF-8 whose only line ends are CR LF pairs.
//  - SplitLines gives lines without CR or LF that hold all the other characters in order;
//    CR, LF and CR LF each end one line, and the text after the last line end is a line
//    when it is not empty.
//  - Splitting the description again gives the same lines (one empty last line aside,
//    which no join can show).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/text_codec.h"

namespace {

std::string Join(const std::vector<std::string>& lines, const std::string& separator) {
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += separator;
    joined += lines[i];
  }
  return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = AnsiToUtf8(bytes);
  const std::vector<std::string> lines = SplitLines(text);
  const std::string hint = Join(lines, "\r\n");

  FUZZ_CHECK(IsValidUtf8(hint));
  for (size_t i = 0; i < hint.size(); ++i) {
    if (hint[i] == '\r') FUZZ_CHECK(i + 1 < hint.size() && hint[i + 1] == '\n');
    if (hint[i] == '\n') FUZZ_CHECK(i > 0 && hint[i - 1] == '\r');
  }

  std::string withoutBreaks;
  size_t breaks = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r')) ++breaks;
    } else {
      withoutBreaks += text[i];
    }
  }
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
  }
  FUZZ_CHECK(Join(lines, "") == withoutBreaks);
  const size_t lastEnd = text.find_last_of("\r\n");
  const bool tail = lastEnd == std::string::npos ? !text.empty() : lastEnd + 1 < text.size();
  FUZZ_CHECK(lines.size() == breaks + (tail ? 1 : 0));

  std::vector<std::string> expected = lines;
  if (!expected.empty() && expected.back().empty()) expected.pop_back();
  FUZZ_CHECK(SplitLines(hint) == expected);
  return 0;
}
