// The parts of the journaled operations that recovery runs as well: an interrupted
// operation is finished or undone by the same code that does it or undoes it in a run
// that does not crash.
#pragma once

#include <string>
#include <unordered_set>

#include "engine/journal.h"
#include "engine/mods_handler.h"
#include "engine/ownership.h"

class LineGate;

// Undoes an activation from its journal, whatever part of it reached the disk: the files
// it placed go (only those provably its own), the backups go back, the folders it made
// go when empty, and the mod's log, dependencies and stamp are as before. interrupted: the
// activation was stopped from outside (recovery), so a half-written copy may stand where
// a file was being placed; it goes too. Throws EFileError when a file cannot be put back;
// the journal then stays for a later run.
void UndoActivation(TModsHandler& handler, ModsRec& mod, const Journal& journal, bool interrupted);

// The deactivation after its checks: the update worker (moving), the log replay, and
// the mod's log, dependencies and stamp. With the step "synced" in the journal the worker
// has run and journal.lines is the log it left; resumed says an interrupted run did part
// of the work. Throws EFileError with the mod left active and its log listing what it
// still has in place. known: the gate of the checks before it, whose answers about links
// are kept.
void FinishRemoval(TModsHandler& handler, ModsRec& mod, Journal& journal, bool resumed,
                   const LineGate* known = nullptr);

// The update after its checks, up to and including the new stamp. When resumed, lines
// whose backup journal.backed lists but which is gone went back in the interrupted run:
// they are dropped before anything else.
void RunUpdate(TModsHandler& handler, ModsRec& mod, Journal& journal, bool resumed);

// The settings of a renamed mod follow its folder: its flags and its group memberships.
// Returns the flags it carried (0: none stored).
int32_t MoveModSettings(const std::string& modsIniFile, const std::string& from,
                        const std::string& to);

// A deleted mod's flags go, then its folder with everything in it.
void DeleteModFolder(const std::string& modsIniFile, const std::string& folder,
                     const std::string& fn);

// Deletes the temporary files that process pid left in folder (and below it, with
// recurse): a copy or a settings file it was writing when it was killed.
void RemoveTempFilesOf(const std::string& folder, uint32_t pid, bool recurse);

// Deletes what a killed run left of the settings files, install logs and journal it was
// replacing: their temporary files, when the process that made them is gone. Hard-link
// probe files go as well, also this process's own: none of its probes runs while the
// lock is taken.
void RemoveStaleStateTemps(const TModsHandler& handler);

// The game paths whose files an activation's journal backs up (replaced or removed).
std::vector<std::string> BackedUpPaths(const Journal& journal);

// The folded paths of a journal's list.
std::unordered_set<std::string> FoldedSet(const std::vector<std::string>& paths);
