// conflicts [MOD]: which files of which active mods override which, from the install logs.
#include <ostream>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "engine/conflict_report.h"
#include "engine/mods_handler.h"

// With no MOD, every override among the active mods; with MOD, only pairs involving it, including
// what an inactive MOD would override.
int CmdConflicts(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 0, 1, "conflicts [MOD] [--json]")) return Exit::BadInput;
  // Checks the optional MOD; with no arguments it passes.
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  const std::vector<ModOverride> pairs =
      args.empty() ? ActiveOverrides(ctx.handler) : ConflictsOf(ctx.handler, args[0]);

  // The JSON form is printed even when nothing overrides anything: {"conflicts": []}.
  if (HasFlag(ctx, "--json")) {
    JsonWriter json(ctx.out);
    json.BeginObject().Key("conflicts").BeginArray();
    for (const ModOverride& pair : pairs) {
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

  // No pairs in text form: the message goes to the error stream, yet the exit status is Done.
  if (pairs.empty()) {
    std::string message = "no active mod overrides files of another";
    if (!args.empty()) {
      // FindMod cannot return a negative value here, since ModsExist already found args[0].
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
  for (const ModOverride& pair : pairs) {
    // Format: one heading line per upper/lower pair, then its files indented by two blanks, with
    // removed files marked.
    ctx.out << "\"" << pair.upper << "\""
            << (pair.upperActive ? " overrides \"" : " (not active) would override \"")
            << pair.lower << "\":\n";
    for (const std::string& file : pair.files) ctx.out << "  " << file << '\n';
    for (const std::string& file : pair.removed) ctx.out << "  " << file << " (removed)\n";
  }
  return Exit::Done;
}
