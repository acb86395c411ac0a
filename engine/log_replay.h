// Undoing what an install log records, and the checks every operation makes before it acts
// on a log line. Shared by deactivation, update and the undo of a failed activation.
#pragma once

#include <string>
#include <unordered_set>

#include "engine/install_log.h"
#include "engine/mods_handler.h"
#include "engine/ownership.h"

// Classifies install log lines for acting on them. A line whose path would reach outside
// the game folder or the mod folder (absolute, a drive, "..", empty), or through a link
// inside the game, mod or backup folder, is never acted on, only kept; the log says so
// once per line with "Unsafe install log line kept: ".
class LineGate {
 public:
  // quiet: classify without reporting (a first look, before the passes that act). known:
  // an earlier gate of the same operation on the same folders, whose answers are kept.
  LineGate(const TModsHandler& handler, const std::string& sourcePath, bool quiet = false,
           const LineGate* known = nullptr);
  // The kind and path of a line, with Other for a line not to act on.
  LogLineKind Kind(const std::string& line, std::string& path);

 private:
  LinkGuard links_;  // game, mod and backup folders
  std::unordered_set<std::string> reported_;
  bool quiet_;
};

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

// Moves a backup back to its game path. When the place is taken (the user put a file
// there) the backup stays and the log says so; a backup that cannot go back while its
// place is free throws EFileError, since dropping its line would strand the original.
void RestoreBackup(const std::string& backup, const std::string& game);

// The folded paths of the plain lines whose backup exists now. An operation takes them
// before its first change and keeps them in its journal: a run that finds such a backup
// gone knows it went back already, and that the game file there is the original.
std::unordered_set<std::string> BackedPaths(const TModsHandler& handler, const ModsRec& mod,
                                            LineGate& gate);

// The two passes of a deactivation over the mod's InstLog: files the mod placed deleted
// and backups moved back, then created folders removed and folders the update marked as
// gone deleted from the mod folder sourcePath. A game file that is not provably the one
// the mod placed is left, with its backup, and the log says so. Lines that no pass
// handles stay. When a file cannot be put back the pass stops with EFileError and
// InstLog holds exactly the lines not yet undone.
void ReplayInstallLog(TModsHandler& handler, ModsRec& mod, const std::string& sourcePath,
                      const std::unordered_set<std::string>& backed, LineGate& gate);

// Saves the lines as the mod's install log, or deletes the file when there are none. If
// the lines cannot be saved, a stale log is deleted rather than left to be replayed: an
// old log would make the next deactivation delete game files already restored.
void StoreInstallLog(const ModsRec& mod);
