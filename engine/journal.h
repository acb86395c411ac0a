// The write-ahead journal: before an operation makes its first change to the game or
// mods folder it writes, durably, what it is about to do, with the facts needed to finish
// or undo it from whatever state the disk is in; after its last change the journal goes
// (or stays while the stamps of a command's activations wait: command_journal.h).
// A later run that finds a journal finishes or undoes the operation (recovery.cpp).
//
// The file is text of our own, one fact per line, fields separated by a tab:
//   korvane journal 1
//   op <TAB> activate | deactivate | update | rename | delete
//   mod <TAB> name            to <TAB> new name (rename)
//   pid <TAB> process id      of the run that began it, then of each run that resumed it
//   stamp <TAB> the mod's activation stamp when the operation began
//   folder <TAB> rel          a game folder the activation creates
//   file <TAB> backup <TAB> size <TAB> mtime ns <TAB> volume <TAB> file id <TAB> rel
//                             a file the activation places; backup is 1 when a game file
//                             stood there and goes to the backup folder first
//   remfile <TAB> rel         a game file a removal marker moves to the backup folder
//   prior <TAB> line          the mod's install log before the activation
//   backed <TAB> rel          a logged file whose backup existed when the operation began
//   gone <TAB> rel            a logged file missing from the game folder when it began
//   step <TAB> name           a point the operation has passed ("synced")
//   line <TAB> line           the install log in memory at that point
//   done <TAB> stamp <TAB> name
//                             a mod an earlier activation of the same command made
//                             active, whose stamp the settings file may still lack (its
//                             install log is on disk): recovery stores the stamp first
//   donelog <TAB> line        after a done line: its mod's install log, written but not
//                             yet flushed; recovery writes the log again from these
// On disk that text sits in one of two slots of the file (journal.cpp), so that a command
// that writes its journal once per mod overwrites the file in place instead of replacing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct JournalFile {
  std::string rel;
  bool backup = false;  // a game file stood there and was to be backed up
  int64_t size = 0;     // what the mod places: size and time (a copy keeps both; -1: not
                        // read, for a file to be linked) ...
  int64_t mtimeNs = 0;
  uint64_t volume = 0;  // ... and the file's identity (a hard link shares it)
  uint64_t fileId = 0;
};

struct JournalStamp {
  std::string mod;
  uint32_t stamp = 0;
  // The mod's install log while the file written for it may not be durable yet.
  std::vector<std::string> log;
};

struct Journal {
  std::string op;
  std::string mod;
  std::string to;
  std::vector<uint32_t> pids;  // the run that began it, then each run that resumed it
  uint32_t stamp = 0xFFFFFFFF;
  std::vector<std::string> folders;
  std::vector<JournalFile> files;
  std::vector<std::string> remfiles;
  std::vector<std::string> prior;
  std::vector<std::string> backed;
  std::vector<std::string> gone;
  std::vector<std::string> steps;
  std::vector<std::string> lines;
  std::vector<JournalStamp> done;

  bool Reached(const std::string& step) const;
};

namespace JournalOp {
inline constexpr const char* Activate = "activate";
inline constexpr const char* Deactivate = "deactivate";
inline constexpr const char* Update = "update";
inline constexpr const char* Rename = "rename";
inline constexpr const char* Delete = "delete";
}  // namespace JournalOp

namespace JournalStep {
inline constexpr const char* Synced = "synced";    // a deactivation's update worker is done
inline constexpr const char* Decided = "decided";  // an update knows every line it adds
}  // namespace JournalStep

// The journal's file in a mods folder (sourceRoot ends with a delimiter).
std::string JournalPath(const std::string& sourceRoot);

std::string FormatJournal(const Journal& journal);
// Throws EFileError naming the file when the text is not a journal this version reads.
Journal ParseJournal(const std::string& text, const std::string& fileName);

// Begins an operation: writes its journal, as WriteJournal does, unless another
// operation's journal is there. That one is finished or undone first (recovery, which
// every front end runs before a command); beginning anew would lose what it records.
void BeginJournal(const std::string& sourceRoot, const Journal& journal);
// Writes the journal durably. A file this process wrote last, still as it left it, is
// written in place, into the slot not written last, and flushed; otherwise a new file
// replaces it, and the file and its folder are flushed. Throws EFileError on failure: an
// operation that cannot record what it is about to do does not begin.
void WriteJournal(const std::string& sourceRoot, const Journal& journal);
// Reads the journal of a mods folder; false when there is none.
bool ReadJournal(const std::string& sourceRoot, Journal& journal);
// Removes the journal; a failure is logged, not thrown. Its removal need not be durable: a
// journal that comes back after a power cut describes an operation whose end state
// recovery recognises as reached.
void RemoveJournal(const std::string& sourceRoot);
