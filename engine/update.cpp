// Updating an active mod: changes made in the game folder are carried back into the
// mod's own folder under the mod's update flags.
#include <functional>
#include <unordered_set>

#include "engine/command_journal.h"
#include "engine/conflict_index.h"
#include "engine/install_log.h"
#include "engine/journal.h"
#include "engine/journaled_ops.h"
#include "engine/listing.h"
#include "engine/log_ops.h"
#include "engine/log_replay.h"
#include "engine/mod_sync.h"
#include "engine/mods_handler.h"
#include "engine/stamps.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/time_utils.h"

namespace {

constexpr uint32_t AnyFileAttr = 0x1E7;

// Listed names under a root without a trailing delimiter start with one.
std::string Join(const std::string& folder, const std::string& rel) {
  return ExcludeTrailingPathDelimiter(folder) +
         (rel.empty() || rel[0] == PathDelim ? std::string() : std::string(1, PathDelim)) + rel;
}

class Worker {
 public:
  Worker(TModsHandler& h, ModsRec& mod, uint32_t flags, SyncJournal& journal,
         const std::function<void()>& decided)
      : h_(h),
        mod_(mod),
        w_(flags),
        journal_(journal),
        decided_(decided),
        t0_(UnixSecsToDate(mod.Status)),
        source_(h.SourceRoot + mod.Name + PathDelim),
        gate_(h, source_) {
    std::string path;
    for (const std::string& line : mod_.InstLog) {
      const LogLineKind kind = ClassifyLogLine(line, path);
      if (kind == LogLineKind::Plain) logged_.insert(FoldCase(path));
      if (kind == LogLineKind::NewFldr) newFolders_.insert(FoldCase(path));
    }
  }

  void Run() {
    if (w_ & ModFlag::ListTree) ListDirs(source_, true, false, h_.SourceTree, h_.DocFolderName);
    if (w_ & ModFlag::DeleteBackups) DeleteBackupFiles();
    if (w_ & ModFlag::IncludeDirs) MirrorFolders();
    if (w_ & ModFlag::Adopt) AdoptNewFiles();
    // The lines decided so far go to the journal before any file is copied for them.
    if (decided_ && mod_.InstLog.size() != linesAtStart_) decided_();
    if (w_ & ModFlag::SyncLogged) SyncLoggedFiles();
  }

 private:
  // Whether SyncFile is to bring the game copy over: the two copies differ and the flags
  // ask for it.
  bool MoveWanted(const std::string& game, const std::string& modCopy) const {
    TExtFileInfo g;
    TExtFileInfo m;
    GetExtFileInfo(game, g);
    GetExtFileInfo(modCopy, m);
    if (g.Name.empty()) return false;
    const bool modThere = !m.Name.empty();
    if (modThere && g.Size == m.Size && g.LastWrite == m.LastWrite) return false;
    return (w_ & ModFlag::CopyIfDiffers) ||
           ((w_ & ModFlag::UpdateNewer) && (!modThere || g.LastWrite > m.LastWrite));
  }

  bool ModFolderHoldsFiles(const std::string& dir) const {
    return CountFiles(source_ + dir, "*", false, AnyFileAttr) != 0;
  }

  // A game file becomes the mod's; a path the log already lists is not added twice, since
  // a second line would make deactivation delete the game file it had just restored.
  void Adopt(const std::string& rel) {
    // A name with a bar would read back from the log as a tagged line.
    if (rel.find('|') != std::string::npos) {
      SendLog("Skipped, a name holds \"|\": " + h_.ActivePath + rel);
      return;
    }
    if (!logged_.insert(FoldCase(rel)).second) return;
    mod_.InstLog.push_back(rel);
    journal_.adopted.insert(rel);
  }

  void DeleteBackupFiles() {
    for (const TExtFileInfo& dir : h_.SourceTree) {
      if (!ModFolderHoldsFiles(dir.Name)) continue;
      const std::string gameDir = h_.ActivePath + dir.Name;
      TExtFileInfoArr files;
      ListFiles(gameDir, "*", false, false, AnyFileAttr, files, h_.DocFolderName,
                ListFacts::NoDosBits);
      for (const TExtFileInfo& file : files) {
        if (MatchesMask(ExtractFileName(file.Name), h_.BakExt)) {
          LogDeleteFile(Join(gameDir, file.Name));
        }
      }
    }
  }

  void MirrorFolders() {
    for (const TExtFileInfo& dir : h_.SourceTree) {
      const std::string& d = dir.Name;
      if (!ModFolderHoldsFiles(d) && newFolders_.count(FoldCase(d)) == 0) continue;
      const std::string gameDir = h_.ActivePath + d;
      if (!DirectoryExists(gameDir)) {
        mod_.InstLog.push_back(InstallLogTag::DelFldr + d);
        continue;
      }
      TExtFileInfoArr subs;
      ListDirs(gameDir, true, false, subs, h_.DocFolderName);
      for (const TExtFileInfo& sub : subs) {
        const std::string rel = d + sub.Name;
        if (PathExists(source_ + rel)) continue;
        mod_.InstLog.push_back(InstallLogTag::NewFldr + rel);
        newFolders_.insert(FoldCase(rel));
        LogCreateDir(source_ + rel);
        TExtFileInfoArr files;
        ListFiles(h_.ActivePath + rel, "*", false, false, AnyFileAttr, files, h_.DocFolderName,
                  ListFacts::NoDosBits);
        for (const TExtFileInfo& file : files) {
          if ((w_ & ModFlag::AddAll) || ((w_ & ModFlag::AddNewer) && file.LastWrite > t0_)) {
            Adopt(rel + file.Name);
          }
        }
      }
    }
  }

  void AdoptNewFiles() {
    for (const TExtFileInfo& dir : h_.SourceTree) {
      if (!ModFolderHoldsFiles(dir.Name)) continue;
      TExtFileInfoArr files;
      ListFiles(h_.ActivePath + dir.Name, "*", false, false, AnyFileAttr, files, h_.DocFolderName,
                ListFacts::NoDosBits);
      for (const TExtFileInfo& file : files) {
        const std::string rel = dir.Name + file.Name;
        if (PathExists(source_ + rel)) continue;
        if ((w_ & ModFlag::AddAll) || file.LastWrite > t0_) Adopt(rel);
      }
    }
  }

  // Each file the log lists is compared and carried over: the long part, so it shows how
  // far it has come. It does not stop midway (the lines not yet walked would be lost from
  // the log); a cancel waits for the next mod.
  void SyncLoggedFiles() {
    const std::string what = "Updating " + mod_.Name;
    const int64_t total = static_cast<int64_t>(mod_.InstLog.size());
    int64_t done = 0;
    WalkBackwards(mod_.InstLog, [&](const std::string& line) {
      ReportProgress(what, done++, total);
      std::string path;
      if (gate_.Kind(line, path) != LogLineKind::Plain) return true;
      const std::string game = h_.ActivePath + path;
      const std::string modCopy = source_ + path;
      const bool adopted = journal_.adopted.count(line) != 0;
      const bool moveWanted = (w_ & ModFlag::MoveInstead) && !adopted && MoveWanted(game, modCopy);
      uint32_t flags = w_;
      if (journal_.deletable != nullptr && journal_.deletable->count(FoldCase(path)) == 0) {
        flags &= ~ModFlag::RemoveDeleted;
      }
      OsError why;
      SyncFile(game, modCopy, flags, &why);
      // A move that did not happen fails silently below; going on would let the replay
      // delete the game copy, the only one that holds the user's changes.
      if (moveWanted && FileExists(game)) {
        throw EFileError(
            FormatMessage("Cannot move \"%s\" into the mod as \"%s\": ", game, modCopy) +
            why.Message() + ".");
      }
      if (PathExists(modCopy)) {
        if (adopted) journal_.settled.insert(line);
        return true;
      }
      // An adopted file that did not arrive stays the game's; a file gone from both
      // places has nothing left in the game folder. Otherwise the game file is still the
      // mod's: deactivation removes it and puts the game's own file back.
      return !adopted && FileExists(game);
    });
    ReportProgress(what, total, total);
  }

  TModsHandler& h_;
  ModsRec& mod_;
  uint32_t w_;
  SyncJournal& journal_;
  const std::function<void()>& decided_;
  double t0_;
  std::string source_;  // the mod's folder
  LineGate gate_;
  size_t linesAtStart_ = mod_.InstLog.size();
  std::unordered_set<std::string> logged_;      // folded plain paths of the log
  std::unordered_set<std::string> newFolders_;  // folded "NEWFLDR|" paths of the log
};

}  // namespace

void SyncModSource(TModsHandler& handler, ModsRec& mod, bool removal, SyncJournal& journal,
                   const std::function<void()>& decided) {
  const uint32_t flags = mod.Flags | (removal ? ModFlag::MoveInstead : 0);
  if ((flags & ModFlag::AnyUpdate) == 0) return;
  SendLog("Updating mod: " + mod.Name);
  Worker(handler, mod, flags, journal, decided).Run();
}

bool StoreWhatRemains(ModsRec& mod, const SyncJournal& journal) {
  std::erase_if(mod.InstLog, [&](const std::string& line) {
    return journal.adopted.count(line) != 0 && journal.settled.count(line) == 0;
  });
  try {
    StoreInstallLog(mod);
    return true;
  } catch (const EFileError& error) {
    SendLog(std::string("The install log could not be saved: ") + error.what());
    return false;
  }
}

void TModsHandler::ModSyncSource(const std::string& fn, bool removal) {
  const int32_t index = FindMod(fn);
  if (index < 0) return;
  KeptConflicts->Drop();
  SyncJournal journal;
  SyncModSource(*this, AllMods[index], removal, journal);
}

int32_t TModsHandler::ModUpdate(const std::string& fn) {
  ModIndex = FindMod(fn);
  if (ModIndex < 0 || !AllMods[ModIndex].Active()) return 0;
  ModsRec& mod = AllMods[ModIndex];
  SourcePath = SourceRoot + fn + PathDelim;  // for readers; nothing here reads it
  if (!MayWorkOn(mod)) return -1;
  // An update rewrites the log in ways the kept conflict index is not told of.
  KeptConflicts->Drop();
  HeldNames held;
  if ((mod.Flags & ModFlag::AnyUpdate) == 0) {
    StampMod(*this, mod);
    return 0;
  }

  Journal journal;
  journal.op = JournalOp::Update;
  journal.mod = fn;
  journal.pids = {Os().ProcessId()};
  journal.stamp = mod.Status;
  LineGate gate(*this, SourceRoot + fn + PathDelim, true);
  for (const std::string& path : BackedPaths(*this, mod, gate)) journal.backed.push_back(path);
  BeginOperation(*this, journal);
  RunUpdate(*this, mod, journal, false);
  EndOperation(*this);
  return 0;
}

void RunUpdate(TModsHandler& handler, ModsRec& mod, Journal& journal, bool resumed) {
  const std::string& fn = mod.Name;
  const std::string source = handler.SourceRoot + fn + PathDelim;
  const std::string suffix = "." + fn;
  LineGate gate(handler, source);
  if (resumed) {
    if (journal.Reached(JournalStep::Decided)) mod.InstLog = journal.lines;
    // A backup that went back in the interrupted run left the original in the game
    // folder: that line is done, and syncing it would copy the original into the mod.
    const std::unordered_set<std::string> backed = FoldedSet(journal.backed);
    std::erase_if(mod.InstLog, [&](const std::string& line) {
      std::string path;
      return gate.Kind(line, path) == LogLineKind::Plain && backed.count(FoldCase(path)) != 0 &&
             RestoreTargetFor(handler.ActivePath, handler.BackupPath, path, suffix).empty();
    });
  }

  SyncJournal sync;
  const std::function<void()> decided = [&] {
    journal.steps.push_back(JournalStep::Decided);
    journal.lines = mod.InstLog;
    WriteJournal(handler.SourceRoot, journal);
  };
  try {
    SyncModSource(handler, mod, false, sync, decided);

    // Files gone from the game folder get their backups back.
    WalkBackwards(mod.InstLog, [&](const std::string& line) {
      std::string path;
      if (gate.Kind(line, path) != LogLineKind::Plain) return true;
      const std::string game = handler.ActivePath + path;
      if (FileExists(game)) return true;
      // A conflict marker is never in the game folder; it stays the mod's declaration.
      if (IsConflictMarkerFile(source + path)) return true;
      const std::string backup = handler.BackupPath + path + suffix;
      const std::string restoreTo =
          RestoreTargetFor(handler.ActivePath, handler.BackupPath, path, suffix);
      if (!restoreTo.empty() && !LogMoveFile(backup, restoreTo, false) && FileExists(backup)) {
        return true;  // still a backup to put back: the line keeps it in reach
      }
      return false;
    });

    WalkBackwards(mod.InstLog, [&](const std::string& line) {
      std::string path;
      if (gate.Kind(line, path) != LogLineKind::DelFldr) return true;
      DeleteTree(ExcludeTrailingPathDelimiter(source + path), true);
      return false;
    });

    StoreInstallLog(mod);
  } catch (...) {
    if (StoreWhatRemains(mod, sync) && !resumed) EndOperation(handler);
    throw;
  }
  StampMod(handler, mod);
}

int32_t TModsHandler::ModUpdateAll() {
  Sort();
  TStringList oldestFirst;
  for (size_t i = AllMods.size(); i-- > 0;) {
    if (AllMods[i].Active()) oldestFirst.push_back(AllMods[i].Name);
  }
  int32_t count = 0;
  for (const std::string& name : oldestFirst) {
    CheckCancel();
    ModUpdate(name);
    ++count;
  }
  return count;
}
