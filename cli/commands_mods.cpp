// list, info, create, activate, deactivate, deactivate-all, update, update-all, options.
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/terminal_prompts.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "support/file_utils.h"
#include "support/log_book.h"
#include "support/paths.h"
#include "support/prompts.h"
#include "support/start_values.h"

namespace {

// Pairs an update-flag bit with its dialog caption, for PrintFlags.
struct FlagName {
  uint32_t bit;
  const char* caption;
};

// The captions of the update-options dialog, bit by bit.
constexpr FlagName kFlagNames[] = {
    {ModFlag::UpdateNewer, "Update Newer Files"},  {ModFlag::UpdateChanged, "Update Changed Files"},
    {ModFlag::AddNewer, "Add Newer Files"},        {ModFlag::RemoveDeleted, "Remove Deleted Files"},
    {ModFlag::IncludeDirs, "Include Directories"}, {ModFlag::AddAll, "Add All Files"},
    {ModFlag::HardLinks, "Use Hard Links"},        {ModFlag::DeleteBackups, "Delete Backup Files"},
};

// Uppercase, at least two digits: 10 gives "0x0A" and 255 gives "0xFF".
std::string Hex2(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(value));
  return buffer;
}

// The first line shows decimal and hex, plus ", the default" when the flags equal the handler's
// DefaultFlags. Then one box per bit in kFlagNames order: flags 5 ticks 0x01 and 0x04.
void PrintFlags(CliContext& ctx, const ModsRec& rec) {
  ctx.out << "Update flags of \"" << rec.Name << "\": " << rec.Flags << " (" << Hex2(rec.Flags)
          << ")" << (rec.Flags == ctx.handler.DefaultFlags ? ", the default" : "") << '\n';
  for (const FlagName& flag : kFlagNames) {
    ctx.out << "  [" << ((rec.Flags & flag.bit) != 0 ? 'x' : ' ') << "] " << Hex2(flag.bit) << ' '
            << flag.caption << '\n';
  }
}

// The window's list of available mods sorts itself alphabetically, ignoring case.
void SortLikeListBox(TStringList& names) {
  // Stable, so names that differ only in letter case keep the order FillLists gave them.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return FoldCase(a) < FoldCase(b);
  });
}

}  // namespace

// Takes no positional arguments; the flags arrive in commandFlags.
int CmdList(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 0, 0, "list [--active | --available]")) return Exit::BadInput;
  const auto& flags = ctx.options.commandFlags;
  // Same test as HasFlag, done directly on commandFlags.
  bool onlyActive = std::find(flags.begin(), flags.end(), "--active") != flags.end();
  bool onlyAvailable = std::find(flags.begin(), flags.end(), "--available") != flags.end();
  if (onlyActive && onlyAvailable) {
    return Complain(ctx, Exit::BadInput, "list takes --active or --available, not both");
  }
  TStringList available;
  TStringList active;
  // The active list comes back in the engine's order; only the available list is sorted here.
  ctx.handler.FillLists(available, active);
  SortLikeListBox(available);
  // With --active only the "active" key is written, with --available only "available", and with
  // neither both keys.
  if (HasFlag(ctx, "--json")) {
    JsonWriter json(ctx.out);
    json.BeginObject();
    if (!onlyActive) json.Key("available").StringArray(available);
    if (!onlyAvailable) json.Key("active").StringArray(active);
    json.EndObject().Finish();
    return Exit::Done;
  }
  if (onlyAvailable || onlyActive) {
    for (const std::string& name : onlyActive ? active : available) ctx.out << name << '\n';
    return Exit::Done;
  }
  ctx.out << "Available Mods\n";
  for (const std::string& name : available) ctx.out << "  " << name << '\n';
  ctx.out << "Activated Mods\n";
  for (const std::string& name : active) ctx.out << "  " << name << '\n';
  return Exit::Done;
}

// An empty description prints nothing and still exits Done.
int CmdInfo(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, 1, "info MOD")) return Exit::BadInput;
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  std::string hint = ctx.handler.ModHint(args[0]);
  if (!hint.empty()) ctx.out << TerminalText(hint) << '\n';
  return Exit::Done;
}

int CmdCreate(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, 1, "create NAME")) return Exit::BadInput;
  std::string error;
  // An empty result means CheckFolderName refused the name, and error says why.
  std::string name = CheckFolderName(args[0], error);
  if (name.empty()) return Complain(ctx, Exit::BadInput, error);
  switch (ctx.handler.ModCreate(name, error)) {
    case ModCreateResult::Created:
      return Exit::Done;
    // A name that exists already exits Refused rather than Done.
    case ModCreateResult::Exists:
      // A script that asked for a new mod did not get one.
      return Complain(ctx, Exit::Refused, error);
    case ModCreateResult::BadName:
    case ModCreateResult::NotAFolder:
      return Complain(ctx, Exit::BadInput, error);
    case ModCreateResult::Failed:
      // Failed leaves the switch, so it ends with Exit::Failed below.
      break;
  }
  return Complain(ctx, Exit::Failed, error);
}

namespace {

// True when some mod is active.
bool AnyActive(const TModsHandler& handler) {
  // Used to stop deactivate-all and update-all early, with a message, when nothing is active.
  return std::any_of(handler.AllMods.begin(), handler.AllMods.end(),
                     [](const ModsRec& rec) { return rec.Active(); });
}

// FindMod must find the name; every caller has run ModsExist on it first.
bool IsActive(const CliContext& ctx, const std::string& name) {
  return ctx.handler.AllMods[static_cast<size_t>(ctx.handler.FindMod(name))].Active();
}

}  // namespace

// Each mod is handled on its own, so one refusal does not stop the next. A name listed twice is
// "active already" the second time.
int CmdActivate(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, SIZE_MAX, "activate [--dry-run] MOD...")) return Exit::BadInput;
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  if (HasFlag(ctx, "--dry-run")) return DryRunActivate(ctx, args);
  std::vector<std::string> refused;
  for (const std::string& name : args) {
    if (IsActive(ctx, name)) {
      Complain(ctx, Exit::Done, "\"" + name + "\" is active already");
      continue;
    }
    // A negative result is a refusal, which here is taken as the declined conflict question.
    if (ctx.handler.ModInstall(name) >= 0) continue;
    // Declined at the conflict question, which listed the files. The log file keeps them
    // as the window's log does; the terminal has shown them once already.
    refused.push_back(name);
    // The conflict lines are written only when a log book is open, and are copied from the
    // handler's Conflicts list.
    if (LogBook != nullptr && LogBook->LogOpen) {
      LogBook->WriteLog("Conflicts:");
      for (const std::string& line : ctx.handler.Conflicts) LogBook->WriteLog(line);
    }
    Complain(ctx, Exit::Refused, "\"" + name + "\" was not activated");
  }
  // The total counts every argument, including mods that were active already and were not refused.
  ReportRefused(ctx, args.size(), refused, "activated");
  return refused.empty() ? Exit::Done : Exit::Refused;
}

// Mods that are not active get a Done message and do not count as refused.
int CmdDeactivate(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, SIZE_MAX, "deactivate [--dry-run] MOD...")) return Exit::BadInput;
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  if (HasFlag(ctx, "--dry-run")) return DryRunDeactivate(ctx, args);
  std::vector<std::string> refused;
  // A refusal by the stacking rule has been told through the error box; the rest go on.
  for (const std::string& name : args) {
    if (!IsActive(ctx, name)) {
      Complain(ctx, Exit::Done, "\"" + name + "\" is not active");
      continue;
    }
    // A mod that is still active after ModRemove counts as refused, even when the call did not
    // return a negative result.
    if (ctx.handler.ModRemove(name) < 0 || IsActive(ctx, name)) refused.push_back(name);
  }
  ReportRefused(ctx, args.size(), refused, "deactivated");
  return refused.empty() ? Exit::Done : Exit::Refused;
}

// Asks before anything changes; a decline exits Refused and changes nothing.
int CmdDeactivateAll(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 0, 0, "deactivate-all")) return Exit::BadInput;
  if (!AnyActive(ctx.handler)) {
    return Complain(ctx, Exit::Done, "no mod is active: nothing to deactivate");
  }
  if (!ConfirmWarning("Deactivate ALL Mods?", "Warning")) return Exit::Refused;
  // The result is not read; instead the mod records are scanned afterwards for mods left active.
  ctx.handler.ModRemoveAll();
  std::string left;
  for (const ModsRec& rec : ctx.handler.AllMods) {
    if (rec.Active()) left += (left.empty() ? "\"" : ", \"") + rec.Name + "\"";
  }
  if (left.empty()) return Exit::Done;
  return Complain(ctx, Exit::Refused, "still active: " + left);
}

// A mod that is not active is skipped with a Done message; only engine refusals count.
int CmdUpdate(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, SIZE_MAX, "update [--dry-run] MOD...")) return Exit::BadInput;
  if (!ModsExist(ctx, args)) return Exit::BadInput;
  if (HasFlag(ctx, "--dry-run")) return DryRunUpdate(ctx, args);
  std::vector<std::string> refused;
  for (const std::string& name : args) {
    if (!IsActive(ctx, name)) {
      Complain(ctx, Exit::Done, "\"" + name + "\" is not active: nothing to update");
      continue;
    }
    if (ctx.handler.ModUpdate(name) < 0) refused.push_back(name);
  }
  ReportRefused(ctx, args.size(), refused, "updated");
  return refused.empty() ? Exit::Done : Exit::Refused;
}

// Once some mod is active, the result of ModUpdateAll is not read and the exit status is Done.
int CmdUpdateAll(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 0, 0, "update-all")) return Exit::BadInput;
  if (!AnyActive(ctx.handler))
    return Complain(ctx, Exit::Done, "no mod is active: nothing to update");
  ctx.handler.ModUpdateAll();
  return Exit::Done;
}

int CmdOptions(CliContext& ctx, const CommandArgs& args) {
  if (!ArgCountIs(ctx, args, 1, 2, "options MOD [FLAGS]")) return Exit::BadInput;
  // Only the mod name is checked here, since args[1] holds FLAGS.
  if (!ModsExist(ctx, CommandArgs{args[0]})) return Exit::BadInput;
  const std::string& name = args[0];
  if (args.size() == 2) {
    uint32_t flags = 0;
    if (!ParseUpdateFlags(args[1], flags)) {
      return Complain(
          ctx, Exit::BadInput,
          "FLAGS must be a number from 0 to 255 (0xFF), decimal or 0x hex: \"" + args[1] + "\"");
    }
    // Flags are changed in the mod record first, then ModOptSave stores them; a bad FLAGS value
    // has already returned, so nothing is stored.
    ctx.handler.AllMods[ctx.handler.FindMod(name)].Flags = flags;
    ctx.handler.ModOptSave(name);
  }
  // Looks the mod up again and prints the flags as they now stand, whether or not they were just
  // stored.
  PrintFlags(ctx, ctx.handler.AllMods[ctx.handler.FindMod(name)]);
  return Exit::Done;
}
