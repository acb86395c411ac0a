// conflicts [MOD]: which files of which active mods override which, from the install logs.
#include <algorithm>
#include <ostream>
#include <unordered_map>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "engine/install_log.h"
#include "engine/mods_handler.h"
#include "engine/previews.h"
#include "support/paths.h"

namespace {

// One mod over another: the files of lower that upper replaced or removed.
struct Override {
  std::string upper;
  std::string lower;
  bool upperActive = true;
  std::vector<std::string> files;    // relative paths, as the conflict lines show them
  std::vector<std::string> removed;  // files of lower that upper's removal markers took away
};

Override& PairOf(std::vector<Override>& pairs, const std::string& upper, const std::string& lower,
                 bool upperActive) {
  for (Override& pair : pairs) {
    if (pair.upper == upper && pair.lower == lower) return pair;
  }
  pairs.push_back({upper, lower, upperActive, {}, {}});
  return pairs.back();
}

void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Between active mods: walking them in stacking order, each line of a mod is checked
// against the files of the mods activated before it.
std::vector<Override> ActiveOverrides(const TModsHandler& handler) {
  std::vector<const ModsRec*> active;
  for (const ModsRec& mod : handler.AllMods) {
    if (mod.Active()) active.push_back(&mod);
  }
  std::stable_sort(active.begin(), active.end(),
                   [](const ModsRec* a, const ModsRec* b) { return a->Status < b->Status; });
  std::vector<Override> pairs;
  std::unordered_map<std::string, std::vector<std::string>> owners;  // folded path -> mods
  for (const ModsRec* mod : active) {
    std::vector<std::string> placed;
    std::string path;
    for (const std::string& line : mod->InstLog) {
      const LogLineKind kind = ClassifyLogLine(line, path);
      if (kind != LogLineKind::Plain && kind != LogLineKind::RemFile) continue;
      const std::string folded = FoldCase(path);
      const auto earlier = owners.find(folded);
      if (earlier != owners.end()) {
        for (const std::string& lower : earlier->second) {
          if (lower == mod->Name) continue;
          Override& pair = PairOf(pairs, mod->Name, lower, true);
          AddOnce(kind == LogLineKind::Plain ? pair.files : pair.removed, ShownPath(path));
        }
      }
      if (kind == LogLineKind::Plain) placed.push_back(folded);
    }
    for (const std::string& folded : placed) AddOnce(owners[folded], mod->Name);
  }
  return pairs;
}

// What an inactive mod would override if it were activated now.
std::vector<Override> WouldOverride(const TModsHandler& handler, const std::string& name) {
  std::vector<Override> pairs;
  for (const PlannedChange& change : PreviewActivation(handler, name).changes) {
    const bool file = change.kind == PlannedKind::Override || change.kind == PlannedKind::Marker;
    if (!file && change.kind != PlannedKind::RemoveGameFile) continue;
    for (const std::string& lower : change.owners) {
      Override& pair = PairOf(pairs, name, lower, false);
      AddOnce(file ? pair.files : pair.removed, ShownPath(change.rel));
    }
  }
  return pairs;
}

}  // namespace

int CmdConflicts(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 0, 1, "conflicts [MOD] [--json]")) return Exit::BadInput;
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  std::vector<Override> pairs;
  if (args.empty()) {
    pairs = ActiveOverrides(ctx.handler);
  } else {
    const std::string& name = args[0];
    if (ctx.handler.AllMods[static_cast<size_t>(ctx.handler.FindMod(name))].Active()) {
      pairs = ActiveOverrides(ctx.handler);
      std::erase_if(pairs,
                    [&](const Override& pair) { return pair.upper != name && pair.lower != name; });
    } else {
      pairs = WouldOverride(ctx.handler, name);
    }
  }

  if (HasFlag(ctx, "--json")) {
    JsonWriter json(ctx.out);
    json.BeginObject().Key("conflicts").BeginArray();
    for (const Override& pair : pairs) {
      json.BeginObject();
      json.Key("mod").String(pair.upper);
      json.Key("active").Bool(pair.upperActive);
      json.Key("overrides").String(pair.lower);
      json.Key("files").StringArray(pair.files);
      json.Key("removed").StringArray(pair.removed);
      json.EndObject();
    }
    json.EndArray().EndObject().Finish();
    return Exit::Done;
  }

  if (pairs.empty()) {
    std::string message = "no active mod overrides files of another";
    if (!args.empty()) {
      const bool active =
          ctx.handler.AllMods[static_cast<size_t>(ctx.handler.FindMod(args[0]))].Active();
      message = active ? "\"" + args[0] +
                             "\" overrides no file of another mod, and no mod "
                             "overrides its files"
                       : "\"" + args[0] +
                             "\" is not active and would override no file of "
                             "an active mod";
    }
    return Complain(ctx, Exit::Done, message);
  }
  for (const Override& pair : pairs) {
    ctx.out << "\"" << pair.upper << "\""
            << (pair.upperActive ? " overrides \"" : " (not active) would override \"")
            << pair.lower << "\":\n";
    for (const std::string& file : pair.files) ctx.out << "  " << file << '\n';
    for (const std::string& file : pair.removed) ctx.out << "  " << file << " (removed)\n";
  }
  return Exit::Done;
}
