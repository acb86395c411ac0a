// The logged primitives: one disk operation each, reported as one line to the log sink.
#include "engine/log_ops.h"

#include <cerrno>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "support/errors.h"
#include "support/file_info.h"
#include "support/file_utils.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/prompts.h"

TLogProc LogProc;

void SendLog(const std::string& line) {
  if (LogProc) LogProc(line);
}

namespace {
// Errors that cannot be thrown reach the user as log lines.
bool LogLostError(const std::string& line) {
  if (!LogProc) return false;
  LogProc(line);
  return true;
}
[[maybe_unused]] const bool lostErrorsLogged = (SetLostErrorSink(&LogLostError), true);
}  // namespace

namespace {

// A log line of parts, made with one allocation: there is one for every file.
std::string Line(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string line;
  line.reserve(size);
  for (const std::string_view part : parts) line += part;
  return line;
}

// A step that did not happen is never logged as done: the line says FAIL and why.
void LogStep(bool done, const std::string& line, const OsError& error, OsError* why) {
  if (why != nullptr) *why = error;
  if (done) {
    SendLog(line);
  } else {
    SendLog("FAIL " + line + " (" + error.Message() + ")");
  }
}

}  // namespace

bool LogCopyFile(const std::string& src, const std::string& dst, bool overwrite) {
  // A file error propagates without a report line; it ends the operation in progress.
  const bool copied = CopyFileKeepTime(src, dst, overwrite);
  // Refused without an error: the target is there (or is the source), or no source. A
  // copy that was made needs no second look.
  const OsError refused{copied ? 0 : PathExists(dst) ? EEXIST : ENOENT};
  LogStep(copied, Line({"File Copy: ", src, " > ", dst}), refused, nullptr);
  return copied;
}

void LogDeleteFile(const std::string& path, OsError* why) {
  OsError error;
  LogStep(DeleteIfExists(path, &error), Line({"File Delete: ", path}), error, why);
}

bool LogLinkFile(const std::string& existing, const std::string& newName, OsError* why) {
  OsError error;
  const bool linked = MakeHardLink(newName, existing, &error);
  LogStep(linked, Line({"File Link: ", existing, " < ", newName}), error, why);
  return linked;
}

bool LogMoveFile(const std::string& src, const std::string& dst, bool overwrite, OsError* why) {
  OsError error;
  const bool moved = MoveFileAny(src, dst, overwrite, &error);
  LogStep(moved, Line({"File Move: ", src, " > ", dst}), error, why);
  return moved;
}

bool LogCreateDir(const std::string& path, OsError* why) {
  OsError error;
  const bool exists = ForceDirectories(path, &error);
  LogStep(exists, "Dir Create: " + path, error, why);
  return exists;
}

bool LogRemoveIfEmptyDir(const std::string& path) {
  if (!Os().RemoveDir(ExcludeTrailingPathDelimiter(path)).ok()) return false;
  SendLog("Dir Delete: " + path);
  return true;
}

bool LogRemoveDir(const std::string& path, bool force, OsError* why) {
  if (why != nullptr) *why = OsError();
  // An empty folder goes with one call. Anything else (a folder that holds something, a
  // read-only one, a file in its place) takes the whole way.
  if (!force && LogRemoveIfEmptyDir(path)) return true;
  // Only a folder goes: a file that has taken a folder's place is the user's.
  OsError error;
  if ((force || DirIsEmpty(path)) && (DirectoryExists(path) || !PathExists(path))) {
    ShellDelete(path, &error);
  }
  const bool gone = !PathExists(path);
  if (why != nullptr) *why = error;
  // A folder that was not tried (it holds something) has no reason of the system's.
  const std::string reason = gone || error.ok() ? "" : " (" + error.Message() + ")";
  SendLog((gone ? "Dir Delete: " : "FAIL Dir Delete: ") + path + reason);
  return gone;
}

bool SyncFile(const std::string& src, const std::string& dst, uint32_t flags, OsError* why) {
  TExtFileInfo s;
  TExtFileInfo d;
  GetExtFileInfo(src, s);
  GetExtFileInfo(dst, d);
  const bool dstExists = !d.Name.empty();

  if (s.Name.empty()) {
    if (flags & ModFlag::RemoveDeleted) {
      // An empty conflict marker in the game folder is the mod's declaration, not a file
      // the user deleted from the mod.
      const bool marker = d.Size == 0 && SameTextAscii(ExtractFileExt(dst), ".conflict");
      if (!marker) LogDeleteFile(dst);
    }
    return true;
  }

  if (dstExists && s.Size == d.Size && s.LastWrite == d.LastWrite) return false;

  // With no target a file is newer than nothing, so "update newer" copies it too.
  const bool newer = (flags & ModFlag::UpdateNewer) && (!dstExists || s.LastWrite > d.LastWrite);
  if ((flags & (ModFlag::UpdateChanged | ModFlag::AddNewer | ModFlag::AddAll)) || newer) {
    if (flags & ModFlag::MoveInstead) return LogMoveFile(src, dst, true, why);
    return LogCopyFile(src, dst, true);
  }
  return false;
}

void DeleteTree(const std::string& path, bool deleteFiles) {
  FileStat self;
  if (!Os().Stat(path, self).ok()) return;
  if (self.isLink()) {
    // A link is an entry of the tree, never a way out of it.
    if (deleteFiles) LogDeleteFile(path);
    return;
  }
  std::vector<FileStat> entries;
  if (!Os().ListDir(IncludeTrailingPathDelimiter(path), entries).ok()) return;

  for (const FileStat& entry : entries) {
    const std::string full = IncludeTrailingPathDelimiter(path) + entry.name;
    if (entry.isDir() && !entry.isLink()) {
      DeleteTree(full, deleteFiles);
    } else if (deleteFiles) {
      LogDeleteFile(full);
    }
  }
  LogRemoveDir(path, deleteFiles);
}

void GetValidName(const std::string& caption, const std::string& prompt,
                  const std::string& defaultValue, std::string& name) {
  name.clear();
  std::string value = defaultValue;
  for (;;) {
    if (!InputBox(caption, prompt, value)) return;
    if (value.empty()) return;
    std::string why;
    const std::string checked = CheckFolderName(value, why);
    // Only blanks: as good as no name at all.
    if (why.empty() || value.find_first_not_of(" \t") == std::string::npos) {
      name = checked;
      return;
    }
    ErrorBox(why);
  }
}
