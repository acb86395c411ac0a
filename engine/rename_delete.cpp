// Creating, renaming and deleting a mod folder as a whole, without activating or deactivating it.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/command_journal.h"
#include "engine/group_value.h"
#include "engine/install_log.h"
#include "engine/journal.h"
#include "engine/journaled_ops.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "engine/settings_names.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/ini_file.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/prompts.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ModCreateResult TModsHandler::ModCreate(const std::string& name, std::string& why) {
  why = FolderNameProblem(name);
  if (!why.empty()) {
    why = "Cannot create " + Quoted(name) + ": not a valid folder name (" + why + ").";
    return ModCreateResult::BadName;
  }
  const std::string folder = SourceRoot + name;
  // Names match without regard to case: "Foo" is taken when "foo" is there.
  if (DirectoryExists(folder)) {
    why = "Cannot create " + Quoted(name) + ": " + Quoted(folder) + " already exists.";
    return ModCreateResult::Exists;
  }
  if (PathExists(folder)) {
    why = "Cannot create " + Quoted(name) + ": " + Quoted(folder) + " is a file, not a mod folder.";
    return ModCreateResult::NotAFolder;
  }
  OsError error;
  if (!LogCreateDir(folder, &error)) {
    why = "Cannot create the folder " + Quoted(folder) + ": " + error.Message() + ".";
    return ModCreateResult::Failed;
  }
  return ModCreateResult::Created;
}

int32_t TModsHandler::ModRename(const std::string& fn, const std::string& tn) {
  const int32_t index = FindMod(fn);
  if (index < 0) {
    ErrorBox("Cannot rename " + Quoted(fn) + ": there is no such mod.");
    return -1;
  }
  // The front ends pass user text straight through, so the engine itself makes sure that
  // a new name is one plain folder name inside the mods folder.
  if (const std::string problem = FolderNameProblem(tn); !problem.empty()) {
    ErrorBox("Cannot rename " + Quoted(fn) + " to " + Quoted(tn) + ": not a valid folder name (" +
             problem + ").");
    return -1;
  }
  const std::string source = SourceRoot + fn;
  const std::string target = SourceRoot + tn;
  if (!DirectoryExists(source)) {
    ErrorBox("Cannot rename " + Quoted(fn) + ": its folder " + Quoted(source) + " does not exist.");
    return -1;
  }
  // Names match without regard to case, so this also refuses a rename that only changes
  // the case: the two names would be the same folder.
  if (PathExists(target)) {
    ErrorBox("Cannot rename " + Quoted(fn) + " to " + Quoted(tn) + ": " + Quoted(target) +
             " already exists.");
    return -1;
  }
  if (AllMods[static_cast<size_t>(index)].Active()) {
    ErrorBox(fn + " is active: deactivate it before renaming it.");
    return -1;
  }
  if (!MayWorkOn(AllMods[static_cast<size_t>(index)])) return -1;

  Journal journal;
  journal.op = JournalOp::Rename;
  journal.mod = fn;
  journal.to = tn;
  journal.pids = {Os().ProcessId()};
  BeginOperation(*this, journal);

  // The folder moves first: the settings follow only a mod that really has the new name,
  // so a failed move leaves everything as it was.
  if (!ShellMove(source, target)) {
    EndOperation(*this);
    ErrorBox("Cannot rename the folder " + Quoted(source) + " to " + Quoted(target) +
             ". Nothing was changed.");
    return -1;
  }
  // The new name must outlast a power cut before the settings use it.
  Os().FlushFolder(SourceRoot);

  int32_t flags = 0;
  try {
    flags = MoveModSettings(SettingsFile, fn, tn);
  } catch (const EFileError&) {
    // The settings still name the old folder: give the folder its old name back so that
    // the two stay in step, then let the error end the operation.
    if (ShellMove(target, source)) EndOperation(*this);
    throw;
  }
  EndOperation(*this);

  ModsRec& rec = AllMods[static_cast<size_t>(index)];
  rec.Name = tn;
  rec.SourceFP = IncludeTrailingPathDelimiter(target);
  rec.LogFile = InstallLogFile(*this, tn);
  rec.Flags = flags != 0 ? static_cast<uint32_t>(flags) : DefaultFlags;
  return 0;
}

int32_t MoveModSettings(const std::string& modsIniFile, const std::string& from,
                        const std::string& to) {
  TIniFile ini(modsIniFile);
  const int32_t flags = ini.ReadInteger(Settings::UpdateFlagsSection, from, 0);
  ini.DeleteKey(Settings::UpdateFlagsSection, from);
  // Flags of 0 are dropped: the renamed mod then takes the default flags.
  if (flags != 0) ini.WriteInteger(Settings::UpdateFlagsSection, to, flags);

  std::vector<std::string> done;  // folded names: a key listed twice is rewritten once
  for (const std::string& group : ini.ReadSection(Settings::GroupsSection)) {
    const std::string folded = FoldCase(group);
    if (std::find(done.begin(), done.end(), folded) != done.end()) continue;
    done.push_back(folded);
    std::string value = ini.ReadString(Settings::GroupsSection, group, std::string());
    if (ReplaceGroupMember(value, from, to)) ini.WriteString(Settings::GroupsSection, group, value);
  }
  ini.Release();
  return flags;
}

int32_t TModsHandler::ModDelete(const std::string& fn) {
  // Only a mod's own folder may go: a name without a record could be empty, "..", or
  // the backup folder, none of which this may delete.
  const int32_t index = FindMod(fn);
  if (index < 0) {
    ErrorBox("Cannot delete " + Quoted(fn) + ": there is no such mod.");
    return -1;
  }
  // Its files in the game folder could not be taken out again without its folder.
  if (AllMods[static_cast<size_t>(index)].Active()) {
    ErrorBox(fn + " is active: deactivate it before deleting it.");
    return -1;
  }
  if (!MayWorkOn(AllMods[static_cast<size_t>(index)])) return -1;
  const std::string folder = SourceRoot + fn;
  if (!DirectoryExists(folder)) return 0;

  Journal journal;
  journal.op = JournalOp::Delete;
  journal.mod = fn;
  journal.pids = {Os().ProcessId()};
  BeginOperation(*this, journal);
  DeleteModFolder(SettingsFile, folder, fn);
  // What could not be deleted has been reported line by line; it stays, and so does the
  // rest of the mod, for the user to look at.
  EndOperation(*this);
  if (PathExists(folder)) return -1;
  AllMods.erase(AllMods.begin() + index);
  return 0;
}

void DeleteModFolder(const std::string& modsIniFile, const std::string& folder,
                     const std::string& fn) {
  TIniFile ini(modsIniFile);
  ini.DeleteKey(Settings::UpdateFlagsSection, fn);
  ini.Release();
  DeleteTree(folder, true);
}
