// Named groups of mods: saving the active mods under a name and applying them again.
// The group operations copy no files themselves; they call the single-mod operations
// once per member, which report and refuse on their own.
#include <algorithm>
#include <string>

#include "engine/group_value.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "engine/settings_names.h"
#include "support/ini_file.h"
#include "support/progress.h"
#include "support/prompts.h"

namespace {

std::vector<std::string> ReadGroup(const TModsHandler& handler, const std::string& name) {
  TStringList members;
  GroupMembers(handler, name, members);
  return members;
}

// Drops the members without a mod record, asking about each one, last member first.
// False when the user cancelled; nothing has been changed then.
bool ConfirmMissingMembers(const TModsHandler& handler, TStringList& members) {
  for (size_t i = members.size(); i-- > 0;) {
    if (handler.FindMod(members[i]) >= 0) continue;
    if (!ConfirmWarning("Missing mod: " + members[i] + "\" Continue?", "Warning")) {
      return false;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

}  // namespace

std::string GroupKey(std::string name) {
  std::replace(name.begin(), name.end(), '=', '-');
  return name;
}

bool GroupMembers(const TModsHandler& handler, const std::string& name, TStringList& members) {
  TIniFile ini(handler.SettingsFile);
  const std::string key = GroupKey(name);
  const bool exists = ini.ValueExists(Settings::GroupsSection, key);
  members = ParseGroupValue(ini.ReadString(Settings::GroupsSection, key, std::string()));
  ini.Release();
  return exists;
}

void StoreGroup(const TModsHandler& handler, const std::string& name, const TStringList& members) {
  // A key that would not read back as written would lose the group, or split it in two.
  if (const std::string problem = GroupNameProblem(name); !problem.empty()) {
    ErrorBox(problem);
    return;
  }
  TIniFile ini(handler.SettingsFile);
  if (members.empty()) {
    ini.DeleteKey(Settings::GroupsSection, GroupKey(name));
  } else {
    ini.WriteString(Settings::GroupsSection, GroupKey(name), FormatGroupValue(members));
  }
  ini.Release();
}

int32_t TModsHandler::GroupSave(const std::string& fn) {
  if (const std::string problem = GroupNameProblem(fn); !problem.empty()) {
    ErrorBox(problem);
    return -1;
  }
  Sort();
  TStringList members;
  // The records of active mods stand latest first, so walking backwards lists them in
  // the order they were activated, the order in which loading must activate them again.
  for (auto rec = AllMods.rbegin(); rec != AllMods.rend(); ++rec) {
    if (rec->Active()) members.push_back(rec->Name);
  }
  StoreGroup(*this, fn, members);
  return 0;
}

int32_t TModsHandler::GroupLoad(const std::string& fn, bool remove) {
  TStringList members = ReadGroup(*this, fn);
  if (members.empty()) return 0;
  if (!ConfirmMissingMembers(*this, members)) return -1;
  if (remove) ModRemoveAll();
  // ModInstall leaves an active mod alone and reports its own refusals, so members that
  // are active already or declined at a conflict prompt do not stop the others.
  for (const std::string& name : members) {
    CheckCancel();
    ModInstall(name);
  }
  Sort();
  return 0;
}

int32_t TModsHandler::GroupUpdate(const std::string& fn) {
  TStringList members = ReadGroup(*this, fn);
  if (members.empty()) return 0;
  if (!ConfirmMissingMembers(*this, members)) return -1;
  for (const std::string& name : members) ModUpdate(name);
  Sort();
  return 0;
}

int32_t TModsHandler::GroupUnLoad(const std::string& fn) {
  TStringList members = ReadGroup(*this, fn);
  std::erase_if(members, [this](const std::string& name) { return FindMod(name) < 0; });
  // Latest activated first; a member that a later mod depends on is refused by
  // ModRemove with its own message and the rest go on.
  for (auto name = members.rbegin(); name != members.rend(); ++name) {
    CheckCancel();
    ModRemove(*name);
  }
  return 0;
}

int32_t TModsHandler::GroupDelete(const std::string& fn) {
  StoreGroup(*this, fn, {});
  return 0;
}

int32_t TModsHandler::GroupList(TStringList& groups) {
  TIniFile ini(SettingsFile);
  groups = ini.ReadSection(Settings::GroupsSection);
  ini.Release();
  return static_cast<int32_t>(groups.size());
}
