// status: where korvane-cli works, what is active, and what recovery found.
#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "engine/install_log.h"
#include "engine/mods_handler.h"
#include "support/paths.h"

namespace {

// An active mod as the report shows it. Its counts come from its install log lines, which
// ActiveMods classifies, not from the folders on disk.
struct ActiveMod {
  std::string name;
  int64_t files = 0;    // files it placed (plain install-log lines)
  int64_t removed = 0;  // game files it removed (removal markers)
};

// The active mods in stacking order, the earliest activation first.
std::vector<ActiveMod> ActiveMods(const TModsHandler& handler) {
  // These point into handler.AllMods and are valid only while that vector is unchanged; they are
  // used and dropped within this call.
  std::vector<const ModsRec*> active;
  for (const ModsRec& mod : handler.AllMods) {
    if (mod.Active()) active.push_back(&mod);
  }
  // Sorting by ascending Status gives the earliest activation first. stable_sort keeps the AllMods
  // order among mods with equal Status.
  std::stable_sort(active.begin(), active.end(),
                   [](const ModsRec* a, const ModsRec* b) { return a->Status < b->Status; });
  std::vector<ActiveMod> result;
  for (const ModsRec* mod : active) {
    ActiveMod entry{mod->Name};
    std::string path;
    for (const std::string& line : mod->InstLog) {
      // Lines that are neither Plain nor RemFile are counted in neither field; path receives the
      // parsed path but is not used here.
      const LogLineKind kind = ClassifyLogLine(line, path);
      if (kind == LogLineKind::Plain) ++entry.files;
      if (kind == LogLineKind::RemFile) ++entry.removed;
    }
    result.push_back(std::move(entry));
  }
  return result;
}

// Gives a number with the singular or plural noun: Count(1, "file", "files") gives "1 file", and
// Count(0, ...) gives "0 files".
std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int CmdStatus(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 0, 0, "status [--json]")) return Exit::BadInput;
  const TModsHandler& handler = ctx.handler;
  const std::string game = ExcludeTrailingPathDelimiter(handler.RootPath);
  const std::string mods = ExcludeTrailingPathDelimiter(handler.SourceRoot);
  const std::vector<ActiveMod> active = ActiveMods(handler);

  // --json writes one object on one line: both folders, the total mod count, the active list, and
  // recovery, which is null when nothing was recovered and otherwise its lines as strings.
  if (HasFlag(ctx, "--json")) {
    JsonWriter json(ctx.out);
    json.BeginObject();
    json.Key("game_folder").String(game);
    json.Key("mods_folder").String(mods);
    // AllMods.size() counts every known mod, active or not, as the text form does.
    json.Key("mods").Number(static_cast<int64_t>(handler.AllMods.size()));
    json.Key("active").BeginArray();
    for (const ActiveMod& mod : active) {
      json.BeginObject();
      json.Key("name").String(mod.name);
      json.Key("files").Number(mod.files);
      json.Key("removed").Number(mod.removed);
      json.EndObject();
    }
    json.EndArray();
    json.Key("recovery");
    if (ctx.recovery.empty()) {
      json.Null();
    } else {
      json.StringArray(ctx.recovery);
    }
    json.EndObject().Finish();
    return Exit::Done;
  }

  ctx.out << "Game folder: " << game << '\n';
  ctx.out << "Mods folder: " << mods << '\n';
  ctx.out << "Mods: " << handler.AllMods.size() << ", " << active.size() << " active\n";
  if (active.empty()) {
    ctx.out << "Active mods: none\n";
  } else {
    ctx.out << "Active mods, earliest activation first:\n";
    for (const ActiveMod& mod : active) {
      ctx.out << "  " << mod.name << ": " << Count(mod.files, "file", "files");
      // The removed count is shown only when it is non-zero, while files is always shown, even as
      // "0 files".
      if (mod.removed > 0)
        ctx.out << ", " << Count(mod.removed, "game file", "game files") << " removed";
      ctx.out << '\n';
    }
  }
  if (ctx.recovery.empty()) {
    ctx.out << "Interrupted operation: none\n";
  } else {
    // Recovery ran before this command; its lines say what it finished or undid.
    ctx.out << "Interrupted operation: found and dealt with before this command\n";
    for (const std::string& line : ctx.recovery) ctx.out << "  " << line << '\n';
  }
  return Exit::Done;
}
