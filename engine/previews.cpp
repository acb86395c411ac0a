// Dry runs: the decisions of activation, update and deactivation, taken on the disk as it
// is, without acting on them. Each step below names the code whose rule it follows; a
// change there belongs here too.
#include "engine/previews.h"

#include <algorithm>

#include "engine/conflict_index.h"
#include "engine/install_log.h"
#include "engine/listing.h"
#include "engine/log_replay.h"
#include "engine/markers.h"
#include "engine/ownership.h"
#include "support/file_utils.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/time_utils.h"

namespace {

// The same attribute mask is passed to every listing and count below, so all of them see the same
// entries.
constexpr uint32_t AnyFileAttr = 0x1E7;

// The mods whose install logs list path, earliest activation first.
std::vector<std::string> OwnersOf(const TModsHandler& handler, const ConflictIndex& index,
                                  const std::string& path) {
  // index.Find gives the AllMods indexes of the mods that log path; when none are found, the list
  // stays empty.
  std::vector<const ModsRec*> mods;
  if (const std::vector<int32_t>* found = index.Find(path)) {
    for (int32_t k : *found) mods.push_back(&handler.AllMods[static_cast<size_t>(k)]);
  }
  // Status is the activation time (it feeds UnixSecsToDate below), so sorting by it puts the
  // earliest activation first. stable_sort keeps the index order for ties.
  std::stable_sort(mods.begin(), mods.end(),
                   [](const ModsRec* a, const ModsRec* b) { return a->Status < b->Status; });
  std::vector<std::string> names;
  for (const ModsRec* mod : mods) names.push_back(mod->Name);
  return names;
}

// The file that would stand at the game path rel once the plan's deactivations are done:
// a backup that went back, the game file itself, or "" for none.
std::string PlannedGamePath(const TModsHandler& handler, const DeactivationPlan* plan,
                            const std::string& rel) {
  // plan->files holds, under the folded path, what an earlier deactivation of the plan leaves: a
  // backup path, or "" when no file remains.
  if (plan != nullptr) {
    const auto planned = plan->files.find(FoldCase(rel));
    if (planned != plan->files.end()) return planned->second;
  }
  return handler.ActivePath + rel;
}

// What the update worker (update.cpp) would do for mod, and the install log it would
// leave. removal: the update a deactivation begins with, which moves instead of copying.
class SyncPreview {
 public:
  // w_ adds MoveInstead for a removal, so the same update flags describe the move that begins a
  // deactivation. lines_ starts as a copy of the mod's install log and grows with what the update
  // would add.
  SyncPreview(const TModsHandler& handler, const ModsRec& mod, bool removal, Preview& preview,
              const DeactivationPlan* plan = nullptr)
      : h_(handler),
        w_(mod.Flags | (removal ? ModFlag::MoveInstead : 0)),
        source_(handler.SourceRoot + mod.Name + PathDelim),
        t0_(UnixSecsToDate(mod.Status)),
        preview_(preview),
        plan_(plan),
        lines_(mod.InstLog) {
    std::string path;
    // Both sets hold folded paths, so later lookups match however the log spelled a path.
    for (const std::string& line : mod.InstLog) {
      const LogLineKind kind = ClassifyLogLine(line, path);
      if (kind == LogLineKind::Plain) logged_.insert(FoldCase(path));
      if (kind == LogLineKind::NewFldr) newFolders_.insert(FoldCase(path));
    }
  }

  // The steps share tree_, lines_, logged_ and newFolders_. A step that walks the tree finds
  // nothing unless ListTree filled tree_. Paths adopted by MirrorFolders or AdoptNewFiles are
  // skipped by SyncLoggedFiles.
  void Run() {
    // Without any update flag the update touches no file, so nothing is shown.
    if ((w_ & ModFlag::AnyUpdate) == 0) return;
    if (w_ & ModFlag::ListTree) ListDirs(source_, true, false, tree_, h_.DocFolderName);
    if (w_ & ModFlag::DeleteBackups) DeleteBackupFiles();
    if (w_ & ModFlag::IncludeDirs) MirrorFolders();
    if (w_ & ModFlag::Adopt) AdoptNewFiles();
    if (w_ & ModFlag::SyncLogged) SyncLoggedFiles();
  }

  // The install log as the worker leaves it.
  const TStringList& lines() const { return lines_; }
  // Folded paths whose game copy leaves the game folder (moved into the mod).
  const std::unordered_set<std::string>& leftGame() const { return leftGame_; }

 private:
  void Add(PlannedKind kind, const std::string& rel, const std::string& note = {}) {
    preview_.changes.push_back({kind, rel, {}, note});
  }

  // Non-zero when the mod's folder dir holds files of the listed kinds.
  bool ModFolderHoldsFiles(const std::string& dir) const {
    return CountFiles(source_ + dir, "*", false, AnyFileAttr) != 0;
  }

  void Adopt(const std::string& rel) {
    // A name with "|" is shown as skipped and is never logged.
    if (rel.find('|') != std::string::npos) {
      Add(PlannedKind::Skip, rel, "the name holds \"|\"");
      return;
    }
    // A path already logged, in any case spelling, is not adopted twice; insert returns false for
    // it.
    if (!logged_.insert(FoldCase(rel)).second) return;
    lines_.push_back(rel);
    adopted_.insert(rel);
    Add(PlannedKind::Adopt, rel);
    // With MoveInstead the file moves into the mod, so a deactivation must not count its game copy
    // as still there.
    if (w_ & ModFlag::MoveInstead) leftGame_.insert(FoldCase(rel));
  }

  // Each game file whose name matches the backup mask BakExt, in a folder where the mod has files,
  // is shown as deleted.
  void DeleteBackupFiles() {
    for (const TExtFileInfo& dir : tree_) {
      if (!ModFolderHoldsFiles(dir.Name)) continue;
      TExtFileInfoArr files;
      ListFiles(h_.ActivePath + dir.Name, "*", false, false, AnyFileAttr, files, h_.DocFolderName,
                ListFacts::NoDosBits);
      for (const TExtFileInfo& file : files) {
        if (MatchesMask(ExtractFileName(file.Name), h_.BakExt)) {
          Add(PlannedKind::DeleteBackupFile, dir.Name + file.Name);
        }
      }
    }
  }

  void MirrorFolders() {
    for (const TExtFileInfo& dir : tree_) {
      const std::string& d = dir.Name;
      // A folder counts when the mod has files in it or created it.
      if (!ModFolderHoldsFiles(d) && newFolders_.count(FoldCase(d)) == 0) continue;
      const std::string gameDir = h_.ActivePath + d;
      if (!DirectoryExists(gameDir)) {
        // A created folder that is gone from the game gets a DelFldr line, which
        // PreviewDeletedFolders shows later, since it reads lines_.
        lines_.push_back(InstallLogTag::DelFldr + d);
        continue;
      }
      TExtFileInfoArr subs;
      ListDirs(gameDir, true, false, subs, h_.DocFolderName);
      for (const TExtFileInfo& sub : subs) {
        const std::string rel = d + sub.Name;
        if (PathExists(source_ + rel)) continue;
        // A game subfolder the mod lacks becomes a new mod folder, logged with NewFldr and added
        // to newFolders_.
        lines_.push_back(InstallLogTag::NewFldr + rel);
        newFolders_.insert(FoldCase(rel));
        Add(PlannedKind::NewModFolder, rel);
        TExtFileInfoArr files;
        ListFiles(h_.ActivePath + rel, "*", false, false, AnyFileAttr, files, h_.DocFolderName,
                  ListFacts::NoDosBits);
        for (const TExtFileInfo& file : files) {
          // In a new folder, AddAll adopts every file, and AddNewer adopts only files written
          // after the activation time t0_.
          if ((w_ & ModFlag::AddAll) || ((w_ & ModFlag::AddNewer) && file.LastWrite > t0_)) {
            Adopt(rel + file.Name);
          }
        }
      }
    }
  }

  void AdoptNewFiles() {
    for (const TExtFileInfo& dir : tree_) {
      if (!ModFolderHoldsFiles(dir.Name)) continue;
      TExtFileInfoArr files;
      ListFiles(h_.ActivePath + dir.Name, "*", false, false, AnyFileAttr, files, h_.DocFolderName,
                ListFacts::NoDosBits);
      for (const TExtFileInfo& file : files) {
        const std::string rel = dir.Name + file.Name;
        // Only game files with no counterpart in the mod are candidates.
        if (PathExists(source_ + rel)) continue;
        // Unlike MirrorFolders, this needs no AddNewer flag: without AddAll, any file newer than
        // t0_ is adopted.
        if ((w_ & ModFlag::AddAll) || file.LastWrite > t0_) Adopt(rel);
      }
    }
  }

  // SyncFile (log_ops.cpp) for each logged file, the game copy as source.
  void SyncLoggedFiles() {
    LineGate gate(h_, source_, true);
    // i-- > 0 visits the indexes from size-1 down to 0 and does nothing for an empty log.
    for (size_t i = lines_.size(); i-- > 0;) {
      std::string path;
      if (gate.Kind(lines_[i], path) != LogLineKind::Plain) continue;
      if (adopted_.count(lines_[i]) != 0) continue;  // shown as adopted already
      TExtFileInfo game;
      TExtFileInfo modCopy;
      // The game side is read where the plan's earlier deactivations leave it, not only as the
      // disk stands now; a missing file leaves Name empty.
      GetExtFileInfo(PlannedGamePath(h_, plan_, path), game);
      GetExtFileInfo(source_ + path, modCopy);
      const bool modThere = !modCopy.Name.empty();
      if (game.Name.empty()) {
        const bool marker = modCopy.Size == 0 && SameTextAscii(ExtractFileExt(path), ".conflict");
        // With no game file and RemoveDeleted set, the mod's copy is shown deleted, except for a
        // zero-size file ending in ".conflict".
        if ((w_ & ModFlag::RemoveDeleted) && modThere && !marker) {
          Add(PlannedKind::DeleteFromMod, path);
        }
        continue;
      }
      // The same size and write time count as unchanged, and no bytes are compared.
      if (modThere && game.Size == modCopy.Size && game.LastWrite == modCopy.LastWrite) continue;
      // UpdateNewer takes a game file that is newer than the mod's copy, or that the mod lacks.
      // CopyIfDiffers takes any difference that got past the test above.
      const bool newer =
          (w_ & ModFlag::UpdateNewer) && (!modThere || game.LastWrite > modCopy.LastWrite);
      if ((w_ & ModFlag::CopyIfDiffers) || newer) {
        Add(PlannedKind::IntoMod, path);
        // A file moved into the mod leaves the game folder, which the deactivation pass reads
        // through leftGame().
        if (w_ & ModFlag::MoveInstead) leftGame_.insert(FoldCase(path));
      }
    }
  }

  const TModsHandler& h_;
  uint32_t w_;
  std::string source_;
  double t0_;
  Preview& preview_;
  const DeactivationPlan* plan_;
  TStringList lines_;
  TExtFileInfoArr tree_;
  std::unordered_set<std::string> logged_;
  std::unordered_set<std::string> newFolders_;
  std::unordered_set<std::string> adopted_;
  std::unordered_set<std::string> leftGame_;
};

// The DELFLDR lines of a log: folders of the mod deleted from the mod folder.
void PreviewDeletedFolders(const TModsHandler& handler, const std::string& source,
                           const TStringList& lines, Preview& preview) {
  LineGate gate(handler, source, true);
  for (size_t i = lines.size(); i-- > 0;) {
    std::string path;
    if (gate.Kind(lines[i], path) == LogLineKind::DelFldr) {
      preview.changes.push_back({PlannedKind::DeleteModFolder, path, {}, {}});
    }
  }
}

}  // namespace

std::vector<std::string> ParseQuotedNames(const std::string& value) {
  // Names cannot hold a double quote (a folder name cannot), so "" always parts two names,
  // as the stacking rule's message reads them.
  std::vector<std::string> names;
  bool inside = false;
  std::string name;
  for (char c : value) {
    if (c != '"') {
      if (inside) name += c;
      continue;
    }
    // A closing quote ends a name, and an opening quote starts a new empty one. Text outside
    // quotes is dropped, and an unclosed quote loses its name. For example, "a" and "b c" in
    // quotes give the names a and b c.
    if (inside) names.push_back(name);
    name.clear();
    inside = !inside;
  }
  return names;
}

Preview PreviewActivation(const TModsHandler& handler, const std::string& name,
                          ActivationPlan* plan) {
  Preview preview;
  const int32_t index = handler.FindMod(name);
  // An unknown mod, or one already active, has nothing to activate.
  if (index < 0 || handler.AllMods[static_cast<size_t>(index)].Active()) {
    preview.nothingToDo = true;
    return preview;
  }
  const std::string source = handler.SourceRoot + name + PathDelim;
  const std::string& game = handler.ActivePath;
  // Backups of the game files this mod replaces carry the suffix "." + name.
  const std::string suffix = "." + name;
  const auto change = [&](PlannedKind kind, const std::string& rel,
                          std::vector<std::string> owners = {}, const std::string& note = {}) {
    preview.changes.push_back({kind, rel, std::move(owners), note});
  };

  // The listing and its filter, as TModsHandler::ModInstall takes them.
  TExtFileInfoArr entries;
  // entries hold both files and folders as relative names, and are split below into tree and
  // files.
  ListFiles(source, "*", true, false, AnyFileAttr | FileAttr::Directory, entries,
            handler.DocFolderName, ListFacts::NoDosBits);
  TExtFileInfoArr tree;
  TExtFileInfoArr files;
  // Only the game root is guarded here; links inside the mod are judged further down.
  LinkGuard links({game});
  for (TExtFileInfo& entry : entries) {
    const bool dir = (entry.Attribs & FileAttr::Directory) != 0;
    if (entry.Name.find('|') != std::string::npos) {
      change(PlannedKind::Skip, entry.Name, {}, "the name holds \"|\"");
      continue;
    }
    // A folder gets a trailing delimiter so that Crosses tests the folder itself as well as its
    // parents. A file has only the folders above it tested.
    if (links.Crosses(entry.Name + (dir ? std::string(1, PathDelim) : ""))) {
      change(PlannedKind::Skip, entry.Name, {}, "a game folder on its way is a link");
      continue;
    }
    (dir ? tree : files).push_back(std::move(entry));
  }

  // Conflicts are counted over every listed file, as CountConflicts is called.
  const ConflictIndex conflicts(handler.AllMods);
  std::unordered_map<std::string, std::vector<std::string>> ownersOf;
  for (const TExtFileInfo& file : files) {
    std::vector<std::string> owners = OwnersOf(handler, conflicts, file.Name);
    // Under a plan, a mod activated earlier in the same plan counts as an owner too, taken from
    // plan->logged.
    if (plan != nullptr) {
      const auto earlier = plan->logged.find(FoldCase(file.Name));
      if (earlier != plan->logged.end()) owners.push_back(earlier->second);
    }
    // conflictFiles counts each file that has at least one owner, once.
    if (!owners.empty()) ++preview.conflictFiles;
    ownersOf[file.Name] = std::move(owners);
  }

  std::unordered_set<std::string> newFolders;  // folded, with a trailing delimiter
  for (const TExtFileInfo& dir : tree) {
    const std::string folded = FoldCase(dir.Name);
    // A folder that is missing from the game and was not created earlier in the plan is new.
    if (DirectoryExists(game + dir.Name) || (plan != nullptr && plan->folders.count(folded))) {
      continue;
    }
    // It is stored folded with the trailing delimiter, the form ExtractFilePath gives, for the
    // lookup further down.
    newFolders.insert(folded + PathDelim);
    change(PlannedKind::NewFolder, dir.Name);
  }

  // Whether a game file stands at rel now, or would after the earlier mods of the plan.
  const auto gameFile = [&](const std::string& rel, FileStat& facts) {
    const std::string folded = FoldCase(rel);
    // The plan overrides the disk: a path placed earlier in the plan is present, and one removed
    // earlier is absent.
    if (plan != nullptr && plan->placed.count(folded)) return true;
    if (plan != nullptr && plan->removed.count(folded)) return false;
    return Os().Stat(game + rel, facts).ok();
  };
  const auto backupTaken = [&](const std::string& rel, const FileStat& facts) {
    // A hit found only in the plan leaves facts without a name, so no backup is looked for.
    if (facts.name.empty()) return false;
    return PathExists(BackupPathFor(handler.BackupPath, rel, ExtractFileName(facts.name), suffix));
  };

  std::unordered_set<std::string> placed;
  for (const TExtFileInfo& file : files) {
    const std::string& rel = file.Name;
    // Device and reparse-point entries are not regular. Only regular files can be removal requests
    // or conflict markers.
    const bool regular = (file.Attribs & (FileAttr::Device | FileAttr::ReparsePoint)) == 0;
    if (regular) {
      if (const std::string target = RemovalTarget(file); !target.empty()) {
        FileStat facts;
        // Each removal target is handled once; a target already handled, missing, or a folder
        // shows no change.
        if (!placed.insert(FoldCase(target)).second || !gameFile(target, facts) || facts.isDir()) {
          continue;
        }
        if (backupTaken(target, facts)) {
          change(PlannedKind::Blocked, target, {}, "its backup exists already");
        } else {
          change(PlannedKind::RemoveGameFile, target, OwnersOf(handler, conflicts, target));
        }
        // Later mods of the plan then see the target as gone.
        if (plan != nullptr) plan->removed.insert(FoldCase(target));
        if (plan != nullptr) plan->placed.erase(FoldCase(target));
        continue;
      }
      if (IsConflictMarker(file)) {
        change(PlannedKind::Marker, rel, ownersOf[rel]);
        continue;
      }
    }
    if (file.Attribs & FileAttr::ReparsePoint) {
      std::string real;
      std::string root;
      FileStat facts;
      // A link inside the mod is placed only when its real path lies below the mod's real root and
      // is a plain file. The comparison includes the delimiter, so a sibling folder whose name
      // starts the same way does not match.
      const bool inside = Os().RealPath(source + rel, real).ok() &&
                          Os().RealPath(source, root).ok() &&
                          real.compare(0, root.size() + 1, root + PathDelim) == 0 &&
                          Os().Stat(real, facts).ok() && facts.isRegular();
      if (!inside) {
        change(PlannedKind::Skip, rel, {}, "a link that leads out of the mod");
        continue;
      }
    } else if (!regular) {
      change(PlannedKind::Skip, rel, {}, "not a regular file");
      continue;
    }
    // Names that are equal after case folding collide, and only the first one listed is placed.
    if (!placed.insert(FoldCase(rel)).second) {
      change(PlannedKind::Skip, rel, {}, "the same name as another file");
      continue;
    }
    FileStat facts;
    // A file in a new folder cannot have a game file yet, so the disk is not asked.
    const bool inNewFolder = newFolders.count(FoldCase(ExtractFilePath(rel))) != 0;
    const bool there = !inNewFolder && gameFile(rel, facts);
    std::vector<std::string>& owners = ownersOf[rel];
    // A folder in the way or an existing backup blocks the file. Otherwise owners make it an
    // override, and without owners it is a replace or an add, depending on whether a game file is
    // there.
    if (there && facts.isDir()) {
      change(PlannedKind::Blocked, rel, {}, "a folder of that name is in the way");
    } else if (there && backupTaken(rel, facts)) {
      change(PlannedKind::Blocked, rel, {}, "its backup exists already");
    } else if (!owners.empty()) {
      change(PlannedKind::Override, rel, owners);
    } else {
      change(there ? PlannedKind::Replace : PlannedKind::Add, rel);
    }
  }

  // The plan keeps this mod's outcome for later previews: new folders, placed files, and the mod
  // that logs each file. A marker is logged but places nothing.
  if (plan != nullptr) {
    for (const PlannedChange& planned : preview.changes) {
      const std::string folded = FoldCase(planned.rel);
      switch (planned.kind) {
        case PlannedKind::NewFolder:
          plan->folders.insert(folded);
          break;
        case PlannedKind::Add:
        case PlannedKind::Replace:
        case PlannedKind::Override:
          plan->placed.insert(folded);
          // Placing a file undoes an earlier removal of it in the plan.
          plan->removed.erase(folded);
          plan->logged[folded] = name;
          break;
        case PlannedKind::Marker:
          plan->logged[folded] = name;
          break;
        default:
          break;
      }
    }
  }
  return preview;
}

Preview PreviewUpdate(const TModsHandler& handler, const std::string& name) {
  Preview preview;
  const int32_t index = handler.FindMod(name);
  if (index < 0 || !handler.AllMods[static_cast<size_t>(index)].Active()) {
    preview.nothingToDo = true;
    return preview;
  }
  const ModsRec& mod = handler.AllMods[static_cast<size_t>(index)];
  // An active mod without update flags only gets a new stamp, so an empty preview is returned
  // rather than nothingToDo.
  if ((mod.Flags & ModFlag::AnyUpdate) == 0) return preview;  // only a new stamp
  SyncPreview sync(handler, mod, false, preview);
  sync.Run();

  // RunUpdate: files gone from the game folder get their backups back.
  const std::string source = handler.SourceRoot + name + PathDelim;
  const std::string suffix = "." + name;
  const TStringList& lines = sync.lines();
  LineGate gate(handler, source, true);
  for (size_t i = lines.size(); i-- > 0;) {
    std::string path;
    if (gate.Kind(lines[i], path) != LogLineKind::Plain) continue;
    // A logged file still in the game, or a conflict marker, needs nothing; a missing file is
    // restored when it has a backup.
    if (FileExists(handler.ActivePath + path) || IsConflictMarkerFile(source + path)) continue;
    if (!RestoreTargetFor(handler.ActivePath, handler.BackupPath, path, suffix).empty()) {
      preview.changes.push_back({PlannedKind::Restore, path, {}, {}});
    }
  }
  PreviewDeletedFolders(handler, source, lines, preview);
  return preview;
}

Preview PreviewDeactivation(const TModsHandler& handler, const std::string& name,
                            DeactivationPlan* plan) {
  Preview preview;
  const int32_t index = handler.FindMod(name);
  if (index < 0 || !handler.AllMods[static_cast<size_t>(index)].Active()) {
    preview.nothingToDo = true;
    return preview;
  }
  const ModsRec& mod = handler.AllMods[static_cast<size_t>(index)];
  // Each name in Deps blocks, unless the plan has already deactivated that mod.
  for (const std::string& blocker : ParseQuotedNames(mod.Deps)) {
    if (plan == nullptr ||
        std::find(plan->gone.begin(), plan->gone.end(), blocker) == plan->gone.end()) {
      preview.blockers.push_back(blocker);
    }
  }
  // Once there is a blocker, nothing else is previewed.
  if (!preview.blockers.empty()) return preview;

  // With removal set, updates move files into the mod, and leftGame() lists them.
  SyncPreview sync(handler, mod, true, preview, plan);
  sync.Run();

  // ReplayInstallLog, first pass: files and removal markers, last line first.
  const std::string source = handler.SourceRoot + name + PathDelim;
  const std::string suffix = "." + name;
  const TStringList& lines = sync.lines();
  LineGate gate(handler, source, true);
  // Lines are read from the end, so settled lets only the last line for a path decide it.
  std::unordered_set<std::string> settled;
  std::unordered_map<std::string, std::string> after;  // what this one leaves, as plan->files
  for (size_t i = lines.size(); i-- > 0;) {
    std::string path;
    const LogLineKind kind = gate.Kind(lines[i], path);
    const std::string folded = FoldCase(path);
    const std::string backup = handler.BackupPath + path + suffix;
    // Only file lines and removal lines can have a backup to restore.
    const std::string restoreTo =
        kind == LogLineKind::RemFile || kind == LogLineKind::Plain
            ? RestoreTargetFor(handler.ActivePath, handler.BackupPath, path, suffix)
            : std::string();
    // A removal marker's game file comes back from its backup. Either way the path is settled, so
    // an earlier plain line for it is ignored.
    if (kind == LogLineKind::RemFile) {
      if (!restoreTo.empty()) {
        preview.changes.push_back({PlannedKind::RestoreRemoved, path, {}, {}});
        after[folded] = backup;
      }
      settled.insert(folded);
      continue;
    }
    if (kind != LogLineKind::Plain || !settled.insert(folded).second) continue;
    const std::string gamePath = PlannedGamePath(handler, plan, path);
    FileStat facts;
    // The game copy counts as present only when the update did not move it away, it is not a
    // marker, and the plan leaves a file there.
    const bool gameThere = sync.leftGame().count(folded) == 0 &&
                           !IsConflictMarkerFile(source + path) && !gamePath.empty() &&
                           Os().Stat(gamePath, facts).ok();
    // A game file that is not the one placed from the mod stays where it is.
    if (gameThere && !IsPlacedFile(facts, gamePath, source + path)) {
      preview.changes.push_back({PlannedKind::Keep, path, {}, {}});
      continue;
    }
    // Otherwise a backup goes back, or the mod's file is deleted. after records the outcome, with
    // "" meaning no file.
    if (!restoreTo.empty()) {
      preview.changes.push_back({PlannedKind::Restore, path, {}, {}});
      after[folded] = backup;
    } else if (gameThere) {
      preview.changes.push_back({PlannedKind::Delete, path, {}, {}});
      after[folded].clear();
    } else if (sync.leftGame().count(folded) != 0) {
      after[folded].clear();
    }
  }

  // Second pass: folders.
  for (size_t i = lines.size(); i-- > 0;) {
    std::string path;
    // Folders the mod created are removed only after every file line has been handled, from the
    // last line back.
    if (gate.Kind(lines[i], path) == LogLineKind::NewFldr) {
      preview.changes.push_back({PlannedKind::RemoveFolder, path, {}, {}});
    }
  }
  PreviewDeletedFolders(handler, source, lines, preview);

  // gone lets later previews in the plan stop counting this mod as a blocker, and files lets them
  // see the game file this one leaves.
  if (plan != nullptr) {
    plan->gone.push_back(name);
    for (auto& [folded, file] : after) plan->files[folded] = file;
  }
  return preview;
}
