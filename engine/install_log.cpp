// Install logs: reading and writing the per-mod files, and telling their line kinds apart.
#include "engine/install_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/errors.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/text_codec.h"

namespace {

// The kind of a line and where its path starts.
LogLineKind KindOf(const std::string& line, size_t& pathStart) {
  pathStart = 0;
  if (line.find('|') == std::string::npos) return LogLineKind::Plain;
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
      pathStart = length;
      return entry.kind;
    }
  }
  return LogLineKind::Other;
}

}  // namespace

LogLineKind ClassifyLogLine(const std::string& line, std::string& path) {
  size_t pathStart = 0;
  const LogLineKind kind = KindOf(line, pathStart);
  if (kind == LogLineKind::Other) {
    path.clear();
  } else {
    path.assign(line, pathStart);
  }
  return kind;
}

namespace {

// A line holds one tag and one relative path. The longest path Windows can hold is 32767
// UTF-16 units, at most 3 UTF-8 bytes each (98301 bytes); Linux stops at 4096. No real
// line comes near the limit, and one that passes it is damage, not a path.
constexpr size_t kMaxLineBytes = size_t{128} << 10;

// What the reader refuses, the writer never writes, so that a saved log always reads back
// as saved. A NUL (as a power cut can leave) would cut a path short at the OS layer, even
// to the folder it is joined to; a line break would split a path in two.
void CheckLines(const TStringList& lines, const std::string& fileName, const char* pattern) {
  for (const std::string& line : lines) {
    // One pass over the bytes: a log holds a line per file, and most hold none of these.
    bool nul = false;
    bool lineBreak = false;
    for (const char c : line) {
      if (static_cast<unsigned char>(c) > '\r') continue;
      nul |= c == '\0';
      lineBreak |= c == '\r' || c == '\n';
    }
    const char* fault = nullptr;
    if (nul) {
      fault = "it holds NUL bytes";
    } else if (line.size() > kMaxLineBytes) {
      fault = "a line is longer than 128 KiB";
    } else if (lineBreak) {
      fault = "a line holds a line break";  // never from the reader: it splits there
    }
    if (fault != nullptr) throw EFileError(FormatMessage(pattern, fileName, fault));
  }
}

// Lines of a kind we do not know are kept byte for byte; only paths change delimiters.
bool HoldsPath(const std::string& line) {
  size_t pathStart = 0;
  return KindOf(line, pathStart) != LogLineKind::Other;
}

}  // namespace

std::string InstallLogFile(const TModsHandler& handler, const std::string& name) {
  return handler.ModsLogPath + name + " install.log";
}

TStringList LoadInstallLog(const std::string& fileName) {
  std::string bytes;
  if (OsError error = Os().ReadFile(fileName, bytes); !error.ok()) {
    if (error.code == ENOENT) return {};
    // An unreadable log must not pass for an empty one: that would lose track of the
    // mod's files in the game folder.
    throw EFileError(FormatMessage("Cannot open file \"%s\". %s", fileName, error.Message()));
  }
  TextEncoding encoding;
  const std::string text = DecodeText(bytes, encoding);
  std::string().swap(bytes);  // a large log is not held three times over
  TStringList lines = SplitLines(text);
  CheckLines(lines, fileName, "The install log \"%s\" is damaged (%s); it was left as it is.");
  for (std::string& line : lines) {
    if (PathDelim != '\\' && HoldsPath(line))
      std::replace(line.begin(), line.end(), '\\', PathDelim);
  }
  return lines;
}

namespace {

// The bytes of a log as it is stored.
std::string InstallLogBytes(const std::string& fileName, const TStringList& lines) {
  CheckLines(lines, fileName, "Cannot create file \"%s\". The log cannot be written (%s).");
  std::string text;
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  text.reserve(bytes);
  for (const std::string& line : lines) {
    const size_t start = text.size();
    text += line;
    if (HoldsPath(line))
      std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), '/', '\\');
    text += "\r\n";
  }
  TextEncoding used;
  return EncodeText(std::move(text), TextEncoding::Ansi, used);
}

void ThrowCannotCreate(const std::string& fileName, const OsError& error) {
  throw EFileError(FormatMessage("Cannot create file \"%s\". %s", fileName, error.Message()));
}

}  // namespace

void SaveInstallLog(const std::string& fileName, const TStringList& lines) {
  const std::string bytes = InstallLogBytes(fileName, lines);
  if (OsError error = Os().WriteFileAtomic(fileName, bytes); !error.ok()) {
    ThrowCannotCreate(fileName, error);
  }
}

void SaveInstallLogUnflushed(const std::string& fileName, const TStringList& lines) {
  const std::string bytes = InstallLogBytes(fileName, lines);
  if (OsError error = Os().WriteFileUnflushed(fileName, bytes); !error.ok()) {
    ThrowCannotCreate(fileName, error);
  }
}

void FlushInstallLogs(const std::string& folder, const std::vector<std::string>& fileNames) {
  std::string failed;
  if (OsError error = Os().FlushFiles(fileNames, failed); !error.ok()) {
    throw EFileError(FormatMessage("Cannot write the install log \"%s\" to the disk: %s.", failed,
                                   error.Message()));
  }
  if (OsError error = Os().FlushFolder(folder); !error.ok()) {
    throw EFileError(
        FormatMessage("Cannot write the folder \"%s\" to the disk: %s.", folder, error.Message()));
  }
}
