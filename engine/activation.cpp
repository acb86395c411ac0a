// Activating a mod: its files go into the game folder, the game files they replace go to
// the backup folder, and every change is recorded in the mod's install log.

#include <memory>

#include "engine/command_journal.h"
#include "engine/conflict_index.h"
#include "engine/install_log.h"
#include "engine/journal.h"
#include "engine/journaled_ops.h"
#include "engine/listing.h"
#include "engine/log_ops.h"
#include "engine/log_replay.h"
#include "engine/markers.h"
#include "engine/mods_handler.h"
#include "engine/ownership.h"
#include "engine/settings_names.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/folded_name_set.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/prompts.h"
#include "support/time_utils.h"

namespace {

constexpr uint32_t AnyFileAttr = 0x1E7;

// The backup folder's tree is made on demand: only the folders that receive a backup are
// created, which leaves the same tree behind as making them all and removing the empty
// ones, without touching thousands of folders for a mod that replaces nothing.
void MakeBackupFolder(const std::string& backupFile) {
  const std::string folder = ExtractFilePath(backupFile);
  if (!DirectoryExists(folder)) ForceDirectories(folder);
}

// Moves a game file out of the way. Failing that the activation stops: a file that stays
// where the mod's copy should go would be claimed by the log without being the mod's.
void MoveToBackup(const std::string& game, const std::string& backup) {
  MakeBackupFolder(backup);
  OsError why;
  if (LogMoveFile(game, backup, false, &why)) return;
  if (PathExists(backup)) {
    throw EFileError(FormatMessage("Cannot back up \"%s\": \"%s\" already exists.", game, backup));
  }
  throw EFileError(FormatMessage("Cannot move \"%s\" to \"%s\": ", game, backup) + why.Message() +
                   ".");
}

// Reads the size and time of a mod's file that its listing left out.
void ReadSizeAndTime(const std::string& source, TExtFileInfo& file) {
  FileStat facts;
  if (!Os().StatFacts(source + file.Name, facts).ok() || !facts.isRegular()) return;
  file.Size = facts.size;
  file.MtimeNs = facts.mtimeNs;
  file.LastWrite = ListingDate(facts.mtimeNs);
}

// One step of an activation, decided before the first change. A large mod has a step per
// file, so what few steps have is kept apart from them.
struct Step {
  enum Kind : uint8_t { Remove, Marker, Place } kind = Place;
  std::string rel;  // the game path (a removal marker's target)
  struct Extra {
    std::string source;  // the file to copy or link, when not the mod's own rel (a link's file)
    std::string backup;  // where the game file goes first
  };
  std::unique_ptr<Extra> extra;  // none: the mod's own file, and no game file stands there

  Step(Kind k, std::string path, std::string from, std::string backupPath)
      : kind(k), rel(std::move(path)) {
    if (from.empty() && backupPath.empty()) return;
    extra = std::make_unique<Extra>(Extra{std::move(from), std::move(backupPath)});
  }
  const std::string& Source() const { return extra ? extra->source : None(); }
  const std::string& Backup() const { return extra ? extra->backup : None(); }
  void SetBackup(std::string path) {
    if (!extra) extra = std::make_unique<Extra>();
    extra->backup = std::move(path);
  }

 private:
  static const std::string& None() {
    static const std::string none;
    return none;
  }
};

}  // namespace

uint32_t TModsHandler::UniqueNowUTC(double nowUtc) {
  // A new stamp must also come after every stamp already stored: a program started again
  // within the same second, or a remove-all that reset the counter while a refused mod
  // stayed active, would otherwise hand out a stamp twice and lose the stacking order.
  for (const ModsRec& mod : AllMods) {
    if (mod.Active() && mod.Status != ModInactive - 1 && mod.Status > LastNowUTC) {
      LastNowUTC = mod.Status;
    }
  }
  uint32_t stamp = static_cast<uint32_t>(DateToUnixSecs(nowUtc));
  if (stamp <= LastNowUTC) stamp = LastNowUTC + 1;
  LastNowUTC = stamp;
  return stamp;
}

int32_t TModsHandler::ModInstall(const std::string& fn) {
  ModIndex = FindMod(fn);
  if (ModIndex < 0 || AllMods[ModIndex].Active()) return 0;
  ModsRec& mod = AllMods[ModIndex];
  // A message or a question may wait long for the user: what the command has finished is
  // stored first, so that it stays whatever happens meanwhile.
  if (!mod.Attention.empty()) StoreWaitingStamps(*this);
  if (!MayWorkOn(mod)) return -1;
  // Each folder's names are read once for the whole activation, not once per file.
  HeldNames held;

  const std::string source = SourceRoot + fn + PathDelim;
  SourcePath = source;  // for readers; nothing here reads it
  SendLog("Activating: " + fn);

  Conflicts.clear();
  ConflictMods.clear();

  // One walk gives both: the folders and the files, each in listing order. Names that
  // would read back from the install log as something else are never written to it.
  // A mod to be linked needs only its files' identities, which the listing tells without
  // looking at each file; their sizes and times are read where they are needed after all.
  const bool wantLinks = (mod.Flags & ModFlag::HardLinks) != 0;
  TExtFileInfoArr entries;
  ListFiles(source, "*", true, false, AnyFileAttr | FileAttr::Directory, entries, DocFolderName,
            wantLinks ? ListFacts::Identity : ListFacts::NoDosBits);
  SourceTree.clear();
  SourceFiles.clear();
  // Sized once: a large mod's lists would otherwise be copied as they grow, and the
  // copies are what sets the peak of memory.
  SourceFiles.reserve(entries.size());
  LinkGuard links({ActivePath});
  for (TExtFileInfo& entry : entries) {
    const bool dir = (entry.Attribs & FileAttr::Directory) != 0;
    if (entry.Name.find('|') != std::string::npos) {
      SendLog("Skipped, a name holds \"|\": " + source + entry.Name);
      continue;
    }
    if (dir ? links.Crosses(entry.Name + PathDelim) : links.Crosses(entry.Name)) {
      SendLog("Skipped, a game folder on its way is a link: " + ActivePath + entry.Name);
      continue;
    }
    // An empty file of such a name is a marker: its size tells.
    if (!dir && entry.Size < 0 && HasMarkerName(entry.Name)) ReadSizeAndTime(source, entry);
    (dir ? SourceTree : SourceFiles).push_back(std::move(entry));
  }
  TExtFileInfoArr().swap(entries);

  int32_t result = 0;
  // The index kept from the mods activated before this one, when it still describes them.
  const std::shared_ptr<const ConflictIndex> index = KeptConflicts->For(AllMods);
  for (const TExtFileInfo& file : SourceFiles) {
    if (CountConflicts(file.Name, index.get()) > 0) --result;
  }

  if (result < 0) {
    std::string text = fn + " has conflicts.\r\n";
    for (const std::string& line : Conflicts) text += line + "\r\n";
    StoreWaitingStamps(*this);
    if (!ConfirmWarning(text, "Warning")) return result;
  }

  // Every step is decided, and written to the journal, before the first change.
  Journal journal;
  journal.op = JournalOp::Activate;
  journal.mod = fn;
  journal.pids = {Os().ProcessId()};
  journal.prior = mod.InstLog;
  FoldedNameSet newFolders;  // with a trailing delimiter
  for (const TExtFileInfo& dir : SourceTree) {
    if (DirectoryExists(ActivePath + dir.Name)) continue;
    journal.folders.push_back(dir.Name);
    newFolders.Insert(dir.Name + PathDelim);
  }
  const std::string suffix = "." + fn;
  std::vector<Step> steps;
  steps.reserve(SourceFiles.size());
  journal.files.reserve(SourceFiles.size());
  // One file per game path: names that differ only in letter case land on the same game
  // file, and a second copy would take the first one's place as its "backup".
  FoldedNameSet placed;
  size_t nameBytes = 0;
  for (const TExtFileInfo& file : SourceFiles) nameBytes += file.Name.size();
  placed.Reserve(SourceFiles.size(), nameBytes);
  const auto backupOf = [&](const std::string& rel, const FileStat& game) {
    const std::string backup = BackupPathFor(BackupPath, rel, ExtractFileName(game.name), suffix);
    // A backup left from an earlier activation would keep the game file from going.
    if (PathExists(backup)) {
      throw EFileError(
          FormatMessage("Cannot back up \"%s\": \"%s\" already exists.", ActivePath + rel, backup));
    }
    return backup;
  };
  std::string lastFolder;
  bool lastFolderNew = false;
  bool folderKnown = false;
  std::string gamePath;  // reused for each file: no allocation per file
  for (TExtFileInfo& file : SourceFiles) {
    const std::string& rel = file.Name;
    const bool regular = (file.Attribs & (FileAttr::Device | FileAttr::ReparsePoint)) == 0;
    if (regular) {
      if (const std::string target = RemovalTarget(file); !target.empty()) {
        FileStat game;
        if (!placed.Insert(target) ||
            !Os().StatFacts(ActivePath + target, game).ok() ||
            game.isDir()) {
          continue;
        }
        steps.emplace_back(Step::Remove, target, std::string(), backupOf(target, game));
        journal.remfiles.push_back(target);
        continue;
      }
      if (IsConflictMarker(file)) {
        steps.emplace_back(Step::Marker, rel, std::string(), std::string());
        continue;
      }
    }
    // The mod's file by its whole path, made only where it is needed.
    const auto fromPath = [&] { return source + rel; };
    std::string from;
    bool viaLink = false;
    FileStat facts;
    facts.size = file.Size;
    facts.mtimeNs = file.MtimeNs;
    facts.volume = file.Volume;
    facts.fileId = file.FileId;
    if (file.Attribs & FileAttr::ReparsePoint) {
      // A link is placed as the file it points to, when that file is the mod's own.
      std::string real;
      std::string root;
      from = fromPath();
      const bool inside = Os().RealPath(from, real).ok() && Os().RealPath(source, root).ok() &&
                          real.compare(0, root.size() + 1, root + PathDelim) == 0 &&
                          Os().Stat(real, facts).ok() && facts.isRegular();
      if (!inside) {
        SendLog("Skipped, a link that leads out of the mod: " + from);
        continue;
      }
      from = real;
      viaLink = true;
    } else if (!regular) {
      SendLog("Skipped, not a regular file: " + fromPath());
      continue;
    }
    if (!placed.Insert(rel)) {
      SendLog("Skipped, same name as another file: " + fromPath());
      continue;
    }
    // Kept only where it is not the mod's file of the same name: a large mod's steps
    // would otherwise hold every path twice.
    Step step(Step::Place, std::string(), viaLink ? from : std::string(), std::string());
    // Files come folder by folder: whether the folder is new is asked once for them all.
    const std::string_view folder(rel.data(), rel.rfind(PathDelim) + 1);
    if (!folderKnown || folder != lastFolder) {
      lastFolder.assign(folder);
      lastFolderNew = newFolders.Contains(folder);
      folderKnown = true;
    }
    FileStat game;
    if (!lastFolderNew && Os().StatFacts(gamePath.assign(ActivePath).append(rel), game).ok()) {
      if (game.isDir()) {
        throw EFileError(FormatMessage("Cannot create file \"%s\". %s", ActivePath + rel,
                                       "A folder of that name is in the way."));
      }
      step.SetBackup(backupOf(rel, game));
    }
    JournalFile entry = PlacedFacts(rel, facts);
    entry.backup = !step.Backup().empty();
    journal.files.push_back(std::move(entry));
    step.rel = std::move(file.Name);  // the last use of the listing's name
    steps.push_back(std::move(step));
  }
  // What only the planning needed goes before the journal is written: with a large mod
  // the memory at its peak is the time its pages take to be made.
  TExtFileInfoArr().swap(SourceFiles);
  placed = FoldedNameSet();
  newFolders = FoldedNameSet();

  // Whether links work is asked only of a mod that would make one, before the first change.
  bool link = false;
  if (wantLinks) {
    for (const Step& step : steps) {
      if (step.kind == Step::Place) {
        link = HardLinksAvail;
        break;
      }
    }
  }
  // Copies are known by their size and time: the journal holds them for each file, also
  // for a mod that asked for links where none can be made.
  if (!link) {
    for (JournalFile& file : journal.files) {
      if (file.size >= 0) continue;
      FileStat facts;
      if (Os().StatFacts(source + file.rel, facts).ok()) {
        const bool backup = file.backup;
        file = PlacedFacts(file.rel, facts);
        file.backup = backup;
      }
    }
  }

  BeginOperation(*this, journal);
  try {
    if (result < 0) AddDependencies(fn);
    result = 0;

    MakeTree(ActivePath, SourceTree, true, nullptr);
    // Every folder this activation creates is recorded, also one that came into being as
    // the parent of another after its own creation had failed.
    mod.InstLog.clear();
    mod.InstLog.reserve(journal.folders.size() + steps.size());
    for (const std::string& dir : journal.folders) {
      if (DirectoryExists(ActivePath + dir)) mod.InstLog.push_back(InstallLogTag::NewFldr + dir);
    }

    const std::string what = "Activating " + fn;
    const int64_t total = static_cast<int64_t>(steps.size());
    int64_t done = 0;
    // Built in place for each file: no allocation per file for its paths.
    std::string game;
    std::string from;
    for (Step& step : steps) {
      // A cancelled activation is undone as a failed one is.
      CheckCancel();
      ReportProgress(what, done++, total);
      game.assign(ActivePath).append(step.rel);
      switch (step.kind) {
        case Step::Remove:
          MoveToBackup(game, step.Backup());
          mod.InstLog.push_back(InstallLogTag::RemFile + step.rel);
          break;
        case Step::Marker:
          mod.InstLog.push_back(step.rel);
          break;
        case Step::Place: {
          if (!step.Backup().empty()) MoveToBackup(game, step.Backup());
          if (step.Source().empty()) {
            from.assign(source).append(step.rel);
          } else {
            from.assign(step.Source());
          }
          // The steps are not read again: the log takes the path itself.
          mod.InstLog.push_back(std::move(step.rel));
          bool placedIt = false;
          if (link) placedIt = LogLinkFile(from, game);
          if (!placedIt) placedIt = LogCopyFile(from, game, false);
          if (!placedIt) {
            throw EFileError(
                FormatMessage("Cannot copy \"%s\" to \"%s\": ", from, game) +
                (PathExists(game) ? "a file is there already." : "the mod's file is gone."));
          }
          break;
        }
      }
    }

    ReportProgress(what, total, total);
    std::vector<Step>().swap(steps);  // their paths are in the log now
    // The last step: an undone activation never leaves a stamp waiting.
    SaveLogAndStamp(*this, mod);
  } catch (...) {
    KeptConflicts->Drop();
    // Put the game folder back as it was; the error then goes to the front end.
    SendLog("Undoing activation: " + fn);
    try {
      UndoActivation(*this, mod, journal, false);
      EndOperation(*this);
    } catch (const EFileError& undoError) {
      // The journal stays: the next command, or the next start, finishes the undo.
      SendLog(std::string("Undo stopped, to be finished later: ") + undoError.what());
    }
    throw;
  }

  KeptConflicts->Changed(AllMods, static_cast<size_t>(ModIndex), journal.prior);
  EndOperation(*this);
  CleanBackupFolders(*this, BackedUpPaths(journal));
  StoreStampsIfMany(*this);
  return 0;
}

std::vector<std::string> BackedUpPaths(const Journal& journal) {
  std::vector<std::string> paths;
  for (const JournalFile& file : journal.files) {
    if (file.backup) paths.push_back(file.rel);
  }
  paths.insert(paths.end(), journal.remfiles.begin(), journal.remfiles.end());
  return paths;
}

void UndoActivation(TModsHandler& handler, ModsRec& mod, const Journal& journal, bool interrupted) {
  const std::string suffix = "." + mod.Name;
  const std::string& game = handler.ActivePath;
  const std::string& backups = handler.BackupPath;
  for (auto it = journal.files.rbegin(); it != journal.files.rend(); ++it) {
    const JournalFile& file = *it;
    const std::string path = game + file.rel;
    const std::string modFile = handler.SourceRoot + mod.Name + PathDelim + file.rel;
    const std::string restoreTo =
        file.backup ? RestoreTargetFor(game, backups, file.rel, suffix) : std::string();
    // The original never left: whatever stands there is the game's.
    if (file.backup && restoreTo.empty()) continue;
    if (PathExists(path)) {
      if (interrupted && FileExists(path) && !IsPlacedFile(path, file, modFile)) {
        // The place was free, or freed by this activation, when it began, and nothing ran
        // since: what stands there is the copy it was writing when it was stopped.
        SendLog("Removing what the interrupted activation left: " + path);
      } else if (!IsPlacedFile(path, file, modFile)) {
        SendLog("Left in place, not the file the mod placed: " + path);
        if (!restoreTo.empty()) SendLog("Backup left in place: " + backups + file.rel + suffix);
        continue;
      }
      OsError why;
      LogDeleteFile(path, &why);
      if (FileExists(path)) {
        throw EFileError(FormatMessage("Cannot delete file \"%s\": %s.", path, why.Message()));
      }
    }
    if (!restoreTo.empty()) RestoreBackup(backups + file.rel + suffix, restoreTo);
  }
  for (auto it = journal.remfiles.rbegin(); it != journal.remfiles.rend(); ++it) {
    const std::string restoreTo = RestoreTargetFor(game, backups, *it, suffix);
    if (!restoreTo.empty()) RestoreBackup(backups + *it + suffix, restoreTo);
  }
  for (auto it = journal.folders.rbegin(); it != journal.folders.rend(); ++it) {
    const std::string dir = game + *it;
    if (!DirectoryExists(dir)) continue;
    if (DirIsEmpty(dir)) {
      LogRemoveDir(dir, false);
    } else {
      SendLog("FAILED DELETE DIR, NOT EMPTY:" + dir);
    }
  }

  mod.InstLog = journal.prior;
  StoreInstallLog(mod);
  handler.DropDependencies(mod.Name);
  if (mod.Active()) {
    TIniFile ini(handler.SettingsFile);
    ini.DeleteKey(Settings::ModsSection, mod.Name);
    ini.Release();
    mod.Status = ModInactive;
  }
  CleanBackupFolders(handler, BackedUpPaths(journal));
}
