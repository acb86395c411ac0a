// rename and delete: acting on an inactive mod's folder as a whole.
#include <ostream>

#include "cli/commands.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "support/prompts.h"

int CmdRename(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 2, 2, "rename OLD NEW")) return Exit::BadInput;
  if (!ModsExist(ctx, CommandArgs{args[0]})) return Exit::BadInput;
  std::string error;
  std::string newName = CheckFolderName(args[1], error);
  if (newName.empty()) return Complain(ctx, Exit::BadInput, error);
  if (newName == args[0]) {
    return Complain(ctx, Exit::Done, "\"" + newName + "\" is the mod's name already");
  }
  // The engine tells its refusals (an active mod, a name taken) through the error box.
  return ctx.handler.ModRename(args[0], newName) < 0 ? Exit::Refused : Exit::Done;
}

int CmdDelete(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, 1, "delete MOD")) return Exit::BadInput;
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  const std::string& name = args[0];
  // Only inactive mods can be deleted; there is no point asking about an active one.
  if (ctx.handler.AllMods[ctx.handler.FindMod(name)].Active()) {
    return Complain(ctx, Exit::Refused, name + " is active: deactivate it before deleting it.");
  }
  if (!ConfirmStop("Delete Mod \"" + name + "\" ???", "Warning. Are you SURE?")) {
    return Exit::Refused;
  }
  return ctx.handler.ModDelete(name) < 0 ? Exit::Refused : Exit::Done;
}
