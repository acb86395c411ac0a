// group list|show|save|load|add|unload|update|delete: named sets of mods.
#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "cli/suggestions.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"

namespace {

// Shown when the subcommand is missing or unknown with no guess.
const char* const kGroupSynopsis =
    "group list | group show|save|load|add|unload|update|delete NAME";

// Group members that have a mod record and are (wantActive) or are not active.
std::vector<std::string> MembersInState(const TModsHandler& handler,
                                        const std::vector<std::string>& members, bool wantActive) {
  // Skips members with no mod record and keeps each name once, in the group's order. The repeated
  // find makes this quadratic, which is fine for group sizes.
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

// {"A", "B"} becomes "A", "B", each name in double quotes; an empty list gives an empty string.
std::string JoinQuoted(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

}  // namespace

// Dispatches in this order: list, which takes no name; an unknown-subcommand check; the argument
// count; an empty name; save; a group-existence check; then the subcommands that act on members.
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

  static const std::vector<std::string> kNamed = {"show",   "save",   "load",  "add",
                                                  "unload", "update", "delete"};
  // The suggestion list puts "list" back in front. When DidYouMean finds no close name, the usage
  // is appended instead.
  if (std::find(kNamed.begin(), kNamed.end(), sub) == kNamed.end()) {
    std::vector<std::string> known = kNamed;
    known.insert(known.begin(), "list");
    const std::string guess = DidYouMean(sub, known);
    return Complain(
        ctx, Exit::BadInput,
        "unknown group command \"" + sub + "\"" +
            (guess.empty() ? "; usage: korvane-cli " + std::string(kGroupSynopsis) : guess));
  }
  if (!ArgCountIs(ctx, args, 2, 2, "group " + sub + " NAME")) return Exit::BadInput;
  const std::string& name = args[1];
  // An empty name is refused for every named subcommand, with GroupNameProblem's wording; the full
  // name check below runs only for save.
  if (name.empty()) return Complain(ctx, Exit::BadInput, GroupNameProblem(name));

  // anyActive is read before GroupSave. With nothing active, saving removes the group, and a
  // Done-coded message says so.
  if (sub == "save") {
    if (const std::string problem = GroupNameProblem(name); !problem.empty()) {
      return Complain(ctx, Exit::BadInput, problem);
    }
    bool anyActive = std::any_of(handler.AllMods.begin(), handler.AllMods.end(),
                                 [](const ModsRec& rec) { return rec.Active(); });
    handler.GroupSave(name);
    if (!anyActive) {
      // GroupKey shows the name as stored, so "a=b" is reported as "a-b".
      Complain(ctx, Exit::Done, "no mod is active: group \"" + GroupKey(name) + "\" removed");
    }
    return Exit::Done;
  }

  // Every other command needs the group to exist: a mistyped name would otherwise do
  // nothing and look like success.
  TStringList members;
  // Also fills members, in stored order, when the group exists.
  if (!GroupMembers(handler, name, members)) {
    TStringList groups;
    handler.GroupList(groups);
    return Complain(
        ctx, Exit::BadInput,
        "no group named \"" + GroupKey(name) + "\"" + DidYouMean(GroupKey(name), groups));
  }
  const std::string quotedName = "\"" + GroupKey(name) + "\"";

  if (sub == "show") {
    for (const std::string& member : members) ctx.out << member << '\n';
    return Exit::Done;
  }
  if (sub == "delete") {
    // A negative engine result becomes Refused; nothing is printed here.
    return handler.GroupDelete(name) < 0 ? Exit::Refused : Exit::Done;
  }
  // An empty group gives Done with a message, for update, unload, load and add alike.
  if (members.empty()) {
    return Complain(ctx, Exit::Done, "group " + quotedName + " lists no mod: nothing to do");
  }
  // Nothing to do is said, not done silently. Members missing from the mods folder are
  // left to the engine, which asks about them.
  const bool anyMissing = std::any_of(members.begin(), members.end(),
                                      [&](const std::string& m) { return handler.FindMod(m) < 0; });
  // Computed once, from the state before any change.
  const bool noneActive = MembersInState(handler, members, true).empty();
  if (sub == "update") {
    // Update with nothing active and nothing missing stops early. With a missing member, the
    // engine is called so it can ask about it.
    if (noneActive && !anyMissing) {
      return Complain(ctx, Exit::Done,
                      "no mod of group " + quotedName + " is active: nothing to update");
    }
    return handler.GroupUpdate(name) < 0 ? Exit::Refused : Exit::Done;
  }
  if (sub == "unload") {
    if (noneActive) {
      return Complain(ctx, Exit::Done,
                      "no mod of group " + quotedName + " is active: nothing to deactivate");
    }
    // After a successful unload, members that are still active, such as ones the stacking rule
    // kept, turn the result into Refused.
    if (handler.GroupUnLoad(name) < 0) return Exit::Refused;
    std::vector<std::string> left = MembersInState(handler, members, true);
    if (left.empty()) return Exit::Done;
    return Complain(ctx, Exit::Refused, "still active: " + JoinQuoted(left));
  }
  // load and add
  if (sub == "add" && !anyMissing && MembersInState(handler, members, false).empty()) {
    return Complain(ctx, Exit::Done, "every mod of group " + quotedName + " is active already");
  }
  // The second argument is true only for load, which deactivates every mod before activating the
  // group.
  if (handler.GroupLoad(name, sub == "load") < 0) return Exit::Refused;
  // Members whose activation was declined at the conflict question stay inactive.
  std::vector<std::string> left = MembersInState(handler, members, false);
  if (left.empty()) return Exit::Done;
  return Complain(ctx, Exit::Refused, "not activated: " + JoinQuoted(left));
}
