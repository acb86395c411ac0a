// Install logs: reading and writing the per-mod files, and telling their line kinds apart.
#include "engine/install_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/errors.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/text_codec.h"

LogLineKind ClassifyLogLine(const std::string& line, std::string& path) {
  if (line.find('|') == std::string::npos) {
    path = line;
    return LogLineKind::Plain;
  }
  static const struct {
    const char* tag;
    LogLineKind kind;
  } tags[] = {{InstallLogTag::RemFile, LogLineKind::RemFile},
              {InstallLogTag::NewFldr, LogLineKind::NewFldr},
              {InstallLogTag::DelFldr, LogLineKind::DelFldr},
              {InstallLogTag::OldFldr, LogLineKind::OldFldr}};
  for (const auto& entry : tags) {
    const size_t length = std::strlen(entry.tag);
    if (line.compare(0, length, entry.tag) == 0) {
      path = line.substr(length);
      return entry.kind;
    }
  }
  path.clear();
  return LogLineKind::Other;
}

namespace {

// Lines of a kind we do not know are kept byte for byte; only paths change delimiters.
bool HoldsPath(const std::string& line) {
  std::string path;
  return ClassifyLogLine(line, path) != LogLineKind::Other;
}

}  // namespace

TStringList LoadInstallLog(const std::string& fileName) {
  std::string bytes;
  if (OsError error = Os().ReadFile(fileName, bytes)) {
    if (error.code == ENOENT) return {};
    // An unreadable log must not pass for an empty one: that would lose track of the
    // mod's files in the game folder.
    throw EFileError(FormatMessage("Cannot open file \"%s\". %s", fileName, error.Message()));
  }
  TextEncoding encoding;
  TStringList lines = SplitLines(DecodeText(bytes, encoding));
  for (std::string& line : lines) {
    if (PathDelim != '\\' && HoldsPath(line))
      std::replace(line.begin(), line.end(), '\\', PathDelim);
  }
  return lines;
}

void SaveInstallLog(const std::string& fileName, const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += HoldsPath(line) ? ToBackslashes(line) : line;
    text += "\r\n";
  }
  TextEncoding used;
  const std::string bytes = EncodeText(text, TextEncoding::Ansi, used);
  if (OsError error = Os().WriteFileAtomic(fileName, bytes)) {
    throw EFileError(FormatMessage("Cannot create file \"%s\". %s", fileName, error.Message()));
  }
}
