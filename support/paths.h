// Path strings. Paths in memory use the native delimiter; install logs on disk hold
// backslashes. Folder paths are held with a trailing delimiter and full paths are made
// by plain concatenation.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

std::string IncludeTrailingPathDelimiter(std::string path);
std::string ExcludeTrailingPathDelimiter(std::string path);

// The drive part: "C:" or "\\server\share" on Windows; on POSIX "/" for an absolute
// path, so that an absolute mods folder is taken as it stands. Empty for a relative path.
std::string ExtractFileDrive(std::string_view path);

std::string ExtractFileName(std::string_view path);  // the part after the last delimiter
std::string ExtractFilePath(std::string_view path);  // up to and including the last delimiter
// The extension of the file name: from its last dot on ("" when the name has none).
std::string ExtractFileExt(std::string_view path);

// Relative paths as stored in install logs (backslashes) and as used in memory.
std::string ToNativeDelims(std::string path);
std::string ToBackslashes(std::string path);

// ASCII letter case folding (A-Z only), as the file-name comparisons of the engine use.
std::string LowerAscii(std::string text);
std::string UpperAscii(std::string text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Case folding for names: full Unicode simple folding is not needed; ASCII plus the
// Latin-1 letters that the ANSI code page holds are folded.
std::string FoldCase(std::string_view text);
// FoldCase(text) appended to out, for callers that fold many names into one buffer.
void AppendFolded(std::string& out, std::string_view text);
// FoldCase(text) in a buffer of this thread's, good until the next call on the thread: for
// the lookups made for every file, which would otherwise make a string each.
const std::string& FoldCaseScratch(std::string_view text);

// A wildcard mask ("*.bak", "?") matched without regard to case, as Windows does.
bool MatchesMask(std::string_view name, std::string_view mask);

// True when a relative path from a settings file or an install log stays inside the
// folder it is joined to: not empty, no drive, no leading delimiter, no ".." component.
bool IsSafeRelativePath(std::string_view relPath);

// A name that a Windows folder or file name cannot hold: control characters, or a
// backslash on POSIX (it would read back as a delimiter from an install log).
bool IsUnsafeEntryName(std::string_view name);
