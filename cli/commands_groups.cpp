// group list|show|save|load|add|unload|update|delete: named sets of mods.
#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "engine/group_value.h"
#include "engine/mods_handler.h"
#include "support/ini_file.h"

namespace {

const char* const kGroupsSection = "ZEPH GROUPS";
const char* const kGroupSynopsis =
    "group list | group show|save|load|add|unload|update|delete NAME";

// The engine stores a group name with every "=" as "-"; look it up the same way.
std::string GroupKey(std::string name) {
  std::replace(name.begin(), name.end(), '=', '-');
  return name;
}

// The stored value of a group; false when there is no such group.
bool ReadGroupValue(const std::string& key, std::string& value) {
  TIniFile ini(ModsIniFile);
  bool exists = ini.ValueExists(kGroupsSection, key);
  value = ini.ReadString(kGroupsSection, key, std::string());
  ini.Release();
  return exists;
}

// Group members that have a mod record and are (wantActive) or are not active.
std::vector<std::string> MembersInState(const TModsHandler& handler,
                                        const std::vector<std::string>& members, bool wantActive) {
  std::vector<std::string> result;
  for (const std::string& name : members) {
    int32_t index = handler.FindMod(name);
    if (index < 0) continue;
    if (handler.AllMods[static_cast<size_t>(index)].Active() == wantActive &&
        std::find(result.begin(), result.end(), name) == result.end()) {
      result.push_back(name);
    }
  }
  return result;
}

std::string JoinQuoted(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

}  // namespace

int CmdGroup(CliContext& ctx, const CommandArgs& args) {
  if (args.empty())
    return Complain(ctx, Exit::BadInput, std::string("usage: korvane-cli ") + kGroupSynopsis);
  const std::string& sub = args[0];
  TModsHandler& handler = ctx.handler;

  if (sub == "list") {
    if (!ArgCountIs(ctx, args, 1, 1, "group list")) return Exit::BadInput;
    TStringList groups;
    handler.GroupList(groups);
    for (const std::string& group : groups) ctx.out << group << '\n';
    return Exit::Done;
  }

  static const char* const kNamed[] = {"show", "save", "load", "add", "unload", "update", "delete"};
  if (std::find_if(std::begin(kNamed), std::end(kNamed),
                   [&](const char* known) { return sub == known; }) == std::end(kNamed)) {
    return Complain(ctx, Exit::BadInput,
                    "unknown group command \"" + sub + "\"; usage: korvane-cli " + kGroupSynopsis);
  }
  if (!ArgCountIs(ctx, args, 2, 2, "group " + sub + " NAME")) return Exit::BadInput;
  const std::string& name = args[1];
  if (name.empty()) return Complain(ctx, Exit::BadInput, "the group name is empty");

  if (sub == "save") {
    bool anyActive = std::any_of(handler.AllMods.begin(), handler.AllMods.end(),
                                 [](const ModsRec& rec) { return rec.Active(); });
    handler.GroupSave(name);
    if (!anyActive) {
      Complain(ctx, Exit::Done, "no mod is active: group \"" + GroupKey(name) + "\" removed");
    }
    return Exit::Done;
  }

  // Every other command needs the group to exist: a mistyped name would otherwise do
  // nothing and look like success.
  std::string value;
  if (!ReadGroupValue(GroupKey(name), value)) {
    return Complain(ctx, Exit::BadInput, "no group named \"" + GroupKey(name) + "\"");
  }
  const std::vector<std::string> members = ParseGroupValue(value);

  if (sub == "show") {
    for (const std::string& member : members) ctx.out << member << '\n';
    return Exit::Done;
  }
  if (sub == "delete") {
    return handler.GroupDelete(name) < 0 ? Exit::Refused : Exit::Done;
  }
  if (sub == "update") {
    return handler.GroupUpdate(name) < 0 ? Exit::Refused : Exit::Done;
  }
  if (sub == "unload") {
    if (handler.GroupUnLoad(name) < 0) return Exit::Refused;
    std::vector<std::string> left = MembersInState(handler, members, true);
    if (left.empty()) return Exit::Done;
    return Complain(ctx, Exit::Refused, "still active: " + JoinQuoted(left));
  }
  // load and add
  if (handler.GroupLoad(name, sub == "load") < 0) return Exit::Refused;
  // Members whose activation was declined at the conflict question stay inactive.
  std::vector<std::string> left = MembersInState(handler, members, false);
  if (left.empty()) return Exit::Done;
  return Complain(ctx, Exit::Refused, "not activated: " + JoinQuoted(left));
}
