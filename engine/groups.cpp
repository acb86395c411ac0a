// Named groups of mods: saving the active mods under a name and applying them again.
// The group operations copy no files themselves; they call the single-mod operations
// once per member, which report and refuse on their own.
#include <algorithm>
#include <string>

#include "engine/group_value.h"
#include "engine/mods_handler.h"
#include "support/ini_file.h"
#include "support/progress.h"
#include "support/prompts.h"

namespace {

const char* const GroupsSection = "ZEPH GROUPS";

// "=" cannot stand in a key, and the window has always stored it as "-", so both
// spellings name the same group.
std::string GroupKey(std::string name) {
  std::replace(name.begin(), name.end(), '=', '-');
  return name;
}

std::vector<std::string> ReadGroup(const std::string& key) {
  TIniFile ini(ModsIniFile);
  std::string value = ini.ReadString(GroupsSection, key, std::string());
  ini.Release();
  return ParseGroupValue(value);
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

int32_t TModsHandler::GroupSave(const std::string& fn) {
  const std::string key = GroupKey(fn);
  Sort();
  ModsList.clear();
  // The records of active mods stand latest first, so walking backwards lists them in
  // the order they were activated, the order in which loading must activate them again.
  for (auto rec = AllMods.rbegin(); rec != AllMods.rend(); ++rec) {
    if (rec->Active()) ModsList.push_back(rec->Name);
  }
  TIniFile ini(ModsIniFile);
  if (ModsList.empty()) {
    ini.DeleteKey(GroupsSection, key);
  } else {
    ini.WriteString(GroupsSection, key, FormatGroupValue(ModsList));
  }
  ini.Release();
  ModsList.clear();
  return 0;
}

int32_t TModsHandler::GroupLoad(const std::string& fn, bool remove) {
  ModsList = ReadGroup(GroupKey(fn));
  if (ModsList.empty()) return 0;
  if (!ConfirmMissingMembers(*this, ModsList)) {
    ModsList.clear();
    return -1;
  }
  if (remove) ModRemoveAll();
  // ModInstall leaves an active mod alone and reports its own refusals, so members that
  // are active already or declined at a conflict prompt do not stop the others.
  const TStringList members = ModsList;
  for (const std::string& name : members) {
    CheckCancel();
    ModInstall(name);
  }
  ModsList.clear();
  Sort();
  return 0;
}

int32_t TModsHandler::GroupUpdate(const std::string& fn) {
  ModsList = ReadGroup(GroupKey(fn));
  if (ModsList.empty()) return 0;
  if (!ConfirmMissingMembers(*this, ModsList)) {
    ModsList.clear();
    return -1;
  }
  const TStringList members = ModsList;
  for (const std::string& name : members) ModUpdate(name);
  ModsList.clear();
  Sort();
  return 0;
}

int32_t TModsHandler::GroupUnLoad(const std::string& fn) {
  ModsList = ReadGroup(GroupKey(fn));
  std::erase_if(ModsList, [this](const std::string& name) { return FindMod(name) < 0; });
  // Latest activated first; a member that a later mod depends on is refused by
  // ModRemove with its own message and the rest go on.
  const TStringList members = ModsList;
  for (auto name = members.rbegin(); name != members.rend(); ++name) {
    CheckCancel();
    ModRemove(*name);
  }
  ModsList.clear();
  return 0;
}

int32_t TModsHandler::GroupDelete(const std::string& fn) {
  TIniFile ini(ModsIniFile);
  ini.DeleteKey(GroupsSection, GroupKey(fn));
  ini.Release();
  return 0;
}

int32_t TModsHandler::GroupList(TStringList& groups) {
  TIniFile ini(ModsIniFile);
  groups = ini.ReadSection(GroupsSection);
  ini.Release();
  return static_cast<int32_t>(groups.size());
}
