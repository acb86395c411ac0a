// Undoing what an install log records, and the checks every operation makes before it acts
// on a log line. Shared by deactivation, update and the undo of a failed activation.
#pragma once

#include <string>
#include <unordered_set>

#include "engine/install_log.h"
#include "engine/mods_handler.h"

// The kind and path of a line, with Other for a line whose path would reach outside the
// game folder or the mod folder (absolute, a drive, "..", empty): such a line is never
// acted on, only kept.
LogLineKind ActionableKind(const std::string& line, std::string& path);

// Sends "Unsafe install log line kept: " + line once for each such line of the log.
void ReportUnsafeLines(const TStringList& lines);

// A zero-length file whose extension is ".conflict": a mod's declaration, never placed.
bool IsConflictMarkerFile(const std::string& fullPath);

// Walks lines from the last to the first; visit(line) returns false to drop the line.
// When visit throws, the lines dropped so far are gone from the list (the rest, the
// current line included, stay in order) and the exception goes on.
template <class Visit>
void WalkBackwards(TStringList& lines, Visit visit) {
  std::vector<char> keep(lines.size(), 1);
  const auto compact = [&] {
    size_t out = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (keep[i]) {
        if (out != i) lines[out] = std::move(lines[i]);
        ++out;
      }
    }
    lines.resize(out);
  };
  try {
    for (size_t i = lines.size(); i-- > 0;) {
      if (!visit(lines[i])) keep[i] = 0;
    }
  } catch (...) {
    compact();
    throw;
  }
  compact();
}

// The two passes of a deactivation over the mod's InstLog (SourcePath set by the caller):
// files deleted and backups moved back, then created folders removed and folders the
// update marked as gone deleted from the mod. Lines that no pass handles stay. When a
// file cannot be put back the pass stops with EFileError and InstLog holds exactly the
// lines not yet undone.
void ReplayInstallLog(TModsHandler& handler, ModsRec& mod);

// Saves the lines as the mod's install log, or deletes the file when there are none. If
// the lines cannot be saved, a stale log is deleted rather than left to be replayed: an
// old log would make the next deactivation delete game files already restored.
void StoreInstallLog(const ModsRec& mod);
