// --dry-run of activate, deactivate and update: the engine's previews, one line per change,
// on the standard output. Nothing is changed; the exit status is the one the command
// itself would have where the outcome can be known without asking (a stacking refusal,
// an activation that would stop with an error).
#include <cstdio>
#include <ostream>

#include "cli/commands.h"
#include "engine/mods_handler.h"
#include "engine/previews.h"

namespace {

// The command a preview belongs to. ChangeLine uses it only to word IntoMod and Adopt as "move"
// for Deactivate and "copy" otherwise.
enum class Operation { Activate, Deactivate, Update };

// Joins with a comma and space: {"A","B"} gives "A, B", and an empty vector gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Builds one readable line per planned change. Owners are named only when the plan lists some:
// owners {"A","B"} on an Override make "override x (a file of A, B; backed up)".
std::string ChangeLine(const PlannedChange& change, Operation operation) {
  const bool moving = operation == Operation::Deactivate;
  const std::string path = ShownPath(change.rel);
  const std::string ofOwners =
      change.owners.empty() ? std::string() : "a file of " + Joined(change.owners) + "; ";
  switch (change.kind) {
    case PlannedKind::NewFolder:
      return "create folder " + path;
    case PlannedKind::Add:
      return "add " + path;
    case PlannedKind::Replace:
      return "replace " + path + " (the game's file is backed up)";
    case PlannedKind::Override:
      return "override " + path + " (" + ofOwners + "backed up)";
    case PlannedKind::RemoveGameFile:
      return "remove " + path + " (" + ofOwners + "backed up)";
    case PlannedKind::Marker:
      return "record " + path + " (a conflict marker, never placed)";
    case PlannedKind::Skip:
      return "skip " + path + " (" + change.note + ")";
    case PlannedKind::Blocked:
      return "stop at " + path + " (" + change.note + ")";
    case PlannedKind::IntoMod:
      return std::string(moving ? "move" : "copy") + " into the mod " + path +
             " (changed in the game folder)";
    case PlannedKind::Adopt:
      return std::string(moving ? "move" : "copy") + " into the mod " + path +
             " (new in the game folder)";
    case PlannedKind::DeleteFromMod:
      return "delete from the mod " + path + " (deleted in the game folder)";
    case PlannedKind::DeleteBackupFile:
      return "delete " + path + " (matches the backup mask)";
    case PlannedKind::NewModFolder:
      return "create folder in the mod " + path;
    case PlannedKind::DeleteModFolder:
      return "delete folder from the mod " + path + " (gone from the game folder)";
    case PlannedKind::Delete:
      return "delete " + path;
    case PlannedKind::Restore:
      return "restore " + path + " (the file it replaced comes back)";
    case PlannedKind::Keep:
      return "keep " + path + " (not the file the mod placed; its backup stays)";
    case PlannedKind::RestoreRemoved:
      return "restore " + path + " (the game file it removed comes back)";
    case PlannedKind::RemoveFolder:
      return "remove folder " + path + " (when empty)";
  }
  // Any kind the switch does not name is shown as its bare path.
  return path;
}

void PrintChanges(CliContext& ctx, const Preview& preview, Operation operation) {
  // An empty plan still prints one line, so every "Would ..." header is followed by something.
  if (preview.changes.empty()) ctx.out << "  no file would change\n";
  for (const PlannedChange& change : preview.changes) {
    ctx.out << "  " << ChangeLine(change, operation) << '\n';
  }
}

// Formats the flags in hex with at least two digits: 5 gives "0x05" and 0x1A3 gives "0x1A3". The
// 16-byte buffer holds any 32-bit value.
std::string FlagsText(uint32_t flags) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(flags));
  return buffer;
}

// Indexes AllMods with FindMod's result as is, so it is called only after a preview has handled
// the name and found it not nothingToDo.
const ModsRec& Mod(const CliContext& ctx, const std::string& name) {
  return ctx.handler.AllMods[static_cast<size_t>(ctx.handler.FindMod(name))];
}

// Every dry run ends with the same notice, passed to Complain with the given status. The status is
// returned unchanged so that callers can write return Finish(...).
int Finish(CliContext& ctx, int status) {
  Complain(ctx, status, "dry run: nothing was changed");
  return status;
}

}  // namespace

int DryRunActivate(CliContext& ctx, const CommandArgs& names) {
  // The same plan is passed to every preview, so any state one name's preview leaves in it is seen
  // by the next name's preview.
  ActivationPlan plan;
  for (const std::string& name : names) {
    const Preview preview = PreviewActivation(ctx.handler, name, &plan);
    if (preview.nothingToDo) {
      Complain(ctx, Exit::Done, "\"" + name + "\" is active already");
      continue;
    }
    ctx.out << "Would activate \"" << name << "\"";
    // A non-zero count means the real activation would ask first; this preview assumes the answer
    // is yes.
    if (preview.conflictFiles > 0) {
      ctx.out << " if the question is answered yes (it overrides " << preview.conflictFiles
              << (preview.conflictFiles == 1 ? " file" : " files") << " of active mods)";
    }
    ctx.out << ":\n";
    PrintChanges(ctx, preview, Operation::Activate);
    for (const PlannedChange& change : preview.changes) {
      if (change.kind != PlannedKind::Blocked) continue;
      // The activation checks every file before its first change: it would end here,
      // and so would the command.
      Complain(ctx, Exit::Failed,
               "the activation of \"" + name + "\" would stop at " + ShownPath(change.rel) + ": " +
                   change.note);
      // The first blocked change ends the whole dry run with Failed, so the names after this one
      // are not previewed.
      return Finish(ctx, Exit::Failed);
    }
  }
  return Finish(ctx, Exit::Done);
}

int DryRunDeactivate(CliContext& ctx, const CommandArgs& names) {
  DeactivationPlan plan;
  // Refused names are collected instead of stopping the run. Every name still gets its preview,
  // and ReportRefused sums them up at the end.
  std::vector<std::string> refused;
  for (const std::string& name : names) {
    const Preview preview = PreviewDeactivation(ctx.handler, name, &plan);
    if (preview.nothingToDo) {
      Complain(ctx, Exit::Done, "\"" + name + "\" is not active");
      continue;
    }
    if (!preview.blockers.empty()) {
      std::string blockers;
      for (const std::string& blocker : preview.blockers) {
        // Quotes the blockers and joins them with " & ": {"A","B"} gives "A" & "B".
        blockers += (blockers.empty() ? "\"" : " & \"") + blocker + "\"";
      }
      Complain(ctx, Exit::Refused,
               "\"" + name + "\" would be refused: it cannot be deactivated before " + blockers);
      refused.push_back(name);
      continue;
    }
    const uint32_t flags = Mod(ctx, name).Flags;
    ctx.out << "Would deactivate \"" << name << "\"";
    // A mod with any update flag is updated before it is deactivated, so its changes can include
    // copying game-folder edits into the mod.
    if (flags & ModFlag::AnyUpdate) {
      ctx.out << ", updating the mod first (update flags " << FlagsText(flags) << ")";
    }
    ctx.out << ":\n";
    PrintChanges(ctx, preview, Operation::Deactivate);
  }
  ReportRefused(ctx, names.size(), refused, "would be deactivated");
  // A single refusal makes the whole dry run Refused, even when the other names would deactivate.
  return Finish(ctx, refused.empty() ? Exit::Done : Exit::Refused);
}

// Update previews share no plan, so each name is previewed against the current state alone. No
// case here turns the status from Done.
int DryRunUpdate(CliContext& ctx, const CommandArgs& names) {
  for (const std::string& name : names) {
    const Preview preview = PreviewUpdate(ctx.handler, name);
    if (preview.nothingToDo) {
      Complain(ctx, Exit::Done, "\"" + name + "\" is not active: nothing to update");
      continue;
    }
    const uint32_t flags = Mod(ctx, name).Flags;
    // Without update flags, the preview's changes are not printed; only the change in stacking
    // order is reported.
    if ((flags & ModFlag::AnyUpdate) == 0) {
      ctx.out << "Would update \"" << name
              << "\": no update flags are set, so only its place in the stacking order changes "
                 "(it counts as the latest activation)\n";
      continue;
    }
    ctx.out << "Would update \"" << name << "\" (update flags " << FlagsText(flags)
            << "), then count it as the latest activation:\n";
    PrintChanges(ctx, preview, Operation::Update);
  }
  return Finish(ctx, Exit::Done);
}
