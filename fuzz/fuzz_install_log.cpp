// Fuzzes the install-log reader and writer, its line classification and the path check
// the engine applies to every path it reads from a log (ClassifyLogLine, then
// IsSafeRelativePath). The input is the log file's bytes.
//
// Properties:
//  - LoadInstallLog refuses only damage: with a NUL in the text it throws EFileError
//    naming the file (a line past the length limit too, which inputs this small never
//    reach); otherwise every line it gives is one line, without CR, LF or NUL.
//  - Classification: a line without "|" is Plain and is its own path; a line that starts
//    with a known tag has the text after the tag as path; any other line is Other, with
//    no path.
//  - Path safety, on the lines as read (native delimiters) and as written in the file
//    (backslashes, the way Windows reads them): a path IsSafeRelativePath accepts is not
//    empty, not absolute (no leading delimiter, so no UNC name either), has no drive,
//    no ".." component and no NUL, and joined to a folder it never leads out of it.
//  - Round trip: SaveInstallLog then LoadInstallLog gives the same lines, and saving
//    those writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/install_log.h"
#include "fuzz/fuzz_support.h"
#include "support/errors.h"
#include "support/paths.h"
#include "support/text_codec.h"

namespace {

const std::string kLog = "/fuzz/mods/!INSTLOGS/Mod install.log";

void CheckClassification(const std::string& line, LogLineKind kind, const std::string& path) {
  static const struct {
    std::string_view tag;
    LogLineKind kind;
  } kTags[] = {{"REMFILE|", LogLineKind::RemFile},
               {"NEWFLDR|", LogLineKind::NewFldr},
               {"DELFLDR|", LogLineKind::DelFldr},
               {"OLDFLDR|", LogLineKind::OldFldr}};
  if (line.find('|') == std::string::npos) {
    FUZZ_CHECK(kind == LogLineKind::Plain && path == line);
    return;
  }
  for (const auto& tag : kTags) {
    if (StartsWith(line, tag.tag)) {
      FUZZ_CHECK(kind == tag.kind && path == line.substr(tag.tag.size()));
      return;
    }
  }
  FUZZ_CHECK(kind == LogLineKind::Other && path.empty());
}

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

void CheckSafePath(const std::string& path) {
  FUZZ_CHECK(!path.empty());
  FUZZ_CHECK(!IsDelimiter(path[0]));
  FUZZ_CHECK(!(path.size() >= 2 && path[1] == ':'));
  FUZZ_CHECK(path.find('\0') == std::string::npos);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsDelimiter(path[end])) ++end;
    FUZZ_CHECK(path.compare(start, end - start, "..") != 0);
    start = end + 1;
  }
  // Independently of the checks above: the folder stays a prefix of the joined path.
  std::string slashed = path;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  const std::string joined = (std::filesystem::path("/game/") / slashed).lexically_normal();
  FUZZ_CHECK(joined == "/game/" || StartsWith(joined, "/game/"));
}

void CheckLine(const std::string& line) {
  FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  std::string path = "stale";
  const LogLineKind kind = ClassifyLogLine(line, path);
  CheckClassification(line, kind, path);
  if (kind != LogLineKind::Other && IsSafeRelativePath(path)) CheckSafePath(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryOs& os = FreshMemoryOs();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  os.files[kLog] = bytes;

  TextEncoding encoding;
  const std::string text = DecodeText(bytes, encoding);
  const bool damaged = text.find('\0') != std::string::npos;
  TStringList lines;
  try {
    lines = LoadInstallLog(kLog);
  } catch (const EFileError& error) {
    FUZZ_CHECK(damaged);
    FUZZ_CHECK(std::string(error.what()).find(kLog) != std::string::npos);
    FUZZ_CHECK(os.files.at(kLog) == bytes);
    return 0;
  }
  FUZZ_CHECK(!damaged);

  for (const std::string& line : lines) CheckLine(line);
  // The lines as the file holds them, before delimiters become native ones.
  for (const std::string& raw : SplitLines(text)) CheckLine(raw);
  FUZZ_CHECK(SplitLines(text).size() == lines.size());

  SaveInstallLog(kLog, lines);
  const std::string saved = os.files.at(kLog);
  FUZZ_CHECK(LoadInstallLog(kLog) == lines);
  SaveInstallLog(kLog, lines);
  FUZZ_CHECK(os.files.at(kLog) == saved);
  return 0;
}
