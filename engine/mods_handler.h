// The mod engine: the model of the mods folder and every operation on mods.
//
// One TModsHandler is bound to a game folder and its mods folder by Init. Operations
// look a mod up by its exact name (FindMod), change the disk only through the logged
// primitives (log_ops.h) and report every change through the log sink. Questions go
// through the prompts seam. File errors throw EFileError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/journal.h"
#include "support/file_info.h"

constexpr uint32_t ModInactive = 0xFFFFFFFF;

// Update flag bits of a mod.
namespace ModFlag {
constexpr uint32_t UpdateNewer = 0x01;
constexpr uint32_t UpdateChanged = 0x02;
constexpr uint32_t AddNewer = 0x04;
constexpr uint32_t RemoveDeleted = 0x08;
constexpr uint32_t IncludeDirs = 0x10;
constexpr uint32_t AddAll = 0x20;
constexpr uint32_t HardLinks = 0x40;
constexpr uint32_t DeleteBackups = 0x80;
constexpr uint32_t AnyUpdate = 0xBF;      // there is update work at all
constexpr uint32_t ListTree = 0xB4;       // the mod's tree is listed afresh
constexpr uint32_t Adopt = 0x24;          // adopt new game-folder files
constexpr uint32_t SyncLogged = 0x2F;     // sync every logged file
constexpr uint32_t CopyIfDiffers = 0x26;  // copy back whenever the copies differ
constexpr uint32_t MoveInstead = 0x8000;  // working copy during deactivation
constexpr uint32_t DialogOk = 0x1000000;  // an Ok result of the options dialog
}  // namespace ModFlag

using TStringList = std::vector<std::string>;

struct ModsRec {
  std::string Name;               // folder name, letter case kept: the mod's identity
  std::string SourceFP;           // SourceRoot + Name + delimiter
  std::string LogFile;            // ModsLogPath + Name + " install.log"
  uint32_t Status = ModInactive;  // activation stamp; ModInactive when inactive
  uint32_t Flags = 0;
  std::string Hint;     // info.jsgme, lines joined by CR LF
  std::string Deps;     // quoted names of the mods that must go first
  TStringList InstLog;  // install log lines, paths with the native delimiter
  // Why the mod cannot be worked on (its install log is damaged); empty when it can.
  std::string Attention;

  bool Active() const { return Status != ModInactive; }
};

using ModsArr = std::vector<ModsRec>;

class ConflictIndex;      // engine/conflict_index.h
class KeptConflictIndex;  // engine/conflict_index.h
class TIniFile;           // support/ini_file.h

enum class ModCreateResult {
  Created,
  BadName,     // not a name a mod's folder can have
  Exists,      // a mod of that name (letter case aside) is there
  NotAFolder,  // a file stands where the folder would go
  Failed,      // the folder could not be made; why has the system's reason
};

// Whether hard links can be made from the mods folder into the game folder. Finding out
// makes and removes a file in each folder, so the disk is asked only when the answer is
// needed (a link about to be made, the options dialog), and once per binding. Reads and
// is set like the flag it stands for.
class HardLinkProbe {
 public:
  HardLinkProbe& operator=(bool known) {
    state_ = known ? State::Yes : State::No;
    return *this;
  }
  // Asks the disk the first time (EFileError when a probe file cannot be made).
  operator bool() const;
  // Bound to two folders, not asked yet.
  void Rebind(const std::string& sourceFolder, const std::string& targetFolder);

 private:
  enum class State { Unknown, Yes, No };
  mutable State state_ = State::No;
  std::string source_;
  std::string target_;
};

// The last bound handler's SettingsFile and DocFolderName, kept for readers outside the
// engine; the engine itself reads each handler's own, so that handlers bound to two game
// folders work side by side.
extern std::string ModsIniFile;  // SourceRoot + "JSGME.INI"
extern std::string DocFolder;    // the "Doc Folder" option; empty before the first scan

class TModsHandler {
 public:
  TModsHandler();   // Create: empty lists, LastNowUTC 0
  ~TModsHandler();  // Destroy: files on disk are not touched
  TModsHandler(const TModsHandler&) = delete;
  TModsHandler& operator=(const TModsHandler&) = delete;

  // Workspace -------------------------------------------------------------------------
  // Binds to game folder rPath and mods folder mPath (empty: from the game folder's
  // JSGME.INI, default "MODS"). The number of mods, or -1 when the mods folder is missing.
  int32_t Init(const std::string& rPath, const std::string& mPath);
  void FreeInstLogs();
  // Finishes or undoes an operation that an earlier run left half done (its journal in the
  // mods folder), logging each step, then rescans. 1 when there was one, else 0. Throws
  // EFileError when a step fails; the journal then stays for the next try.
  int32_t Recover();

  // Scan and lists --------------------------------------------------------------------
  int32_t ScanSource();
  void Sort();
  int32_t FillLists(TStringList& avail, TStringList& active) const;
  int32_t FindMod(const std::string& name) const;
  std::string ModHint(const std::string& fn) const;
  bool JSGME_Used() const;

  // Trees -------------------------------------------------------------------------------
  // Records the folders it creates in the install log of the mod at ModIndex.
  int32_t MakeTree(const std::string& path, const TExtFileInfoArr& dirs, bool log);
  // The same, recording in record (when set) instead.
  int32_t MakeTree(const std::string& path, const TExtFileInfoArr& dirs, bool log,
                   TStringList* record);
  int32_t CleanDirTree(const std::string& path, bool log);

  // Activation, deactivation, update -----------------------------------------------------
  int32_t ModInstall(const std::string& fn);
  uint32_t UniqueNowUTC(double nowUtc);
  int32_t ModRemove(const std::string& fn);
  int32_t ModRemoveAll();
  int32_t ModUpdate(const std::string& fn);
  int32_t ModUpdateAll();
  void ModSyncSource(const std::string& fn, bool removal);
  int32_t ModOptions(const std::string& fn, int x, int y);
  int32_t ModOptSave(const std::string& fn);

  // Conflicts and dependencies -----------------------------------------------------------
  // With index, the owners of path are looked up there instead of searched in every log.
  int32_t CountConflicts(const std::string& path, const ConflictIndex* index = nullptr);
  void AddDependencies(const std::string& fn);
  int32_t DropDependencies(const std::string& fn);

  // Groups --------------------------------------------------------------------------------
  int32_t GroupSave(const std::string& fn);
  int32_t GroupLoad(const std::string& fn, bool remove);
  int32_t GroupUpdate(const std::string& fn);
  int32_t GroupUnLoad(const std::string& fn);
  int32_t GroupDelete(const std::string& fn);
  int32_t GroupList(TStringList& groups);

  // Create, rename and delete ------------------------------------------------------------
  // Makes the empty mod folder name (a name as CheckFolderName gives it). The reason,
  // ready for the user, in why when it is not made.
  ModCreateResult ModCreate(const std::string& name, std::string& why);
  int32_t ModRename(const std::string& fn, const std::string& tn);
  int32_t ModDelete(const std::string& fn);

  // Fields --------------------------------------------------------------------------------
  ModsArr AllMods;
  TExtFileInfoArr SourceTree;
  TExtFileInfoArr SourceFiles;
  TStringList ModsList;
  TStringList Conflicts;
  TStringList ConflictMods;  // sorted, no duplicates
  int32_t ModIndex = -1;
  uint32_t DefaultFlags = 0;
  std::string RootPath;
  std::string ActivePath;
  std::string SourcePath;
  std::string SourceRoot;
  std::string BackupPath;
  std::string ModsLogPath;
  std::string SettingsFile;   // SourceRoot + "JSGME.INI"
  std::string DocFolderName;  // the "Doc Folder" option; empty before the first scan
  HardLinkProbe HardLinksAvail;
  std::string BakExt = "*.bak";
  uint32_t LastNowUTC = 0;
  // The conflict index kept across activations and deactivations (never null).
  std::shared_ptr<KeptConflictIndex> KeptConflicts;
  // The mods folder's state as the last scan or operation left it (ModsFolderState).
  std::string SeenState;
  // While a command's operation scope is held, the stamps of the mods it activates are
  // stored in the settings file at its end, a few fsyncs for the command instead of a
  // few per mod (command_journal.h). Until then the journal on disk lists them: between
  // two operations it is there for them alone.
  bool DeferStamps = false;
  std::vector<JournalStamp> PendingStamps;
};

// Binds handler to the game folder gameDir after the user named a mods folder that does
// not exist yet: makes the folder name (as CheckFolderName gives it) and binds to it. The
// default name "MODS" is not stored in the game's settings unless they name another
// folder that is missing. What Init gives: -1 when the folder is still not there (the
// reason in why).
int32_t CreateModsFolder(TModsHandler& handler, const std::string& gameDir, const std::string& name,
                         std::string& why);

// A group's settings key: "=" cannot stand in a key, and the window has always stored
// it as "-", so both spellings name the same group.
std::string GroupKey(std::string name);
// The members of group name as stored, in order; false when there is no such group.
bool GroupMembers(const TModsHandler& handler, const std::string& name, TStringList& members);
// Stores members as group name, in their order; no members delete the group.
void StoreGroup(const TModsHandler& handler, const std::string& name, const TStringList& members);

// Removes the folders of the backup folder that the files (paths relative to it, any
// letter case) were in, and their parents, when they are empty now, deepest first: what
// CleanDirTree of the whole backup folder would remove of them, at a cost that follows the
// files of one operation rather than every backup there is.
void CleanBackupFolders(const TModsHandler& handler, const std::vector<std::string>& files);

// Repairs dependency lists that could never be satisfied (a mod on itself, on a mod that
// is not active, a cycle), logging each dependency it drops. Called by the scan.
void RepairDependencies(TModsHandler& handler, TIniFile& ini);

// Refuses an operation on a mod that needs attention: an error box naming the reason.
// True when the mod may be worked on.
bool MayWorkOn(const ModsRec& mod);

// A fingerprint of what other processes change in the mods folder: the settings file, the
// install logs folder, the mods folder itself and the journal. Equal fingerprints mean
// that nothing was changed there since.
std::string ModsFolderState(const TModsHandler& handler);
