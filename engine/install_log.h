// Install logs on disk: one line per entry, backslashes, CR LF, the ANSI code page (UTF-8
// with a byte-order mark when a line does not fit it). In memory the paths use the native
// delimiter.
#pragma once

#include <string>
#include <vector>

#include "engine/mods_handler.h"

namespace InstallLogTag {
inline constexpr const char* RemFile = "REMFILE|";
inline constexpr const char* NewFldr = "NEWFLDR|";
inline constexpr const char* DelFldr = "DELFLDR|";
inline constexpr const char* OldFldr = "OLDFLDR|";
}  // namespace InstallLogTag

enum class LogLineKind { Plain, RemFile, NewFldr, DelFldr, OldFldr, Other };

// The kind of a line and, for every kind but Other, its path. A line is Plain when it
// holds no vertical bar; a tag counts only at the start of the line.
LogLineKind ClassifyLogLine(const std::string& line, std::string& path);

// The install log of the mod named name (ModsRec::LogFile), in handler's logs folder.
std::string InstallLogFile(const TModsHandler& handler, const std::string& name);

// Reads a log (byte-order mark or ANSI; CR, LF, CR LF). A missing file gives no lines.
TStringList LoadInstallLog(const std::string& fileName);
// Replaces the file atomically and durably. Throws EFileError naming the file when it
// fails.
void SaveInstallLog(const std::string& fileName, const TStringList& lines);
// The same without a flush (OsLayer::WriteFileUnflushed), for a log whose lines are kept
// durably elsewhere until FlushInstallLogs has run.
void SaveInstallLogUnflushed(const std::string& fileName, const TStringList& lines);
// Makes the logs written by SaveInstallLogUnflushed into folder durable. Throws EFileError
// naming the file when one cannot be flushed.
void FlushInstallLogs(const std::string& folder, const std::vector<std::string>& fileNames);
