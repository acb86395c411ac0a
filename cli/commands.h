// The commands of korvane-cli. Each runs on an engine bound to the game folder and
// returns the program's exit status.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_options.h"

class TModsHandler;
class TerminalPrompts;

namespace Exit {
constexpr int Done = 0;
constexpr int Refused = 1;   // a declined question, a refusal by the engine
constexpr int BadInput = 2;  // unknown command or option, unknown mod, invalid name
constexpr int Failed = 3;    // a file error ended the operation
}  // namespace Exit

struct CliContext {
  const CliOptions& options;
  std::ostream& out;
  std::ostream& err;
  TModsHandler& handler;
  TerminalPrompts& prompts;
  // The log lines of the recovery that ran before the command ("Recovering: ..."), for
  // status.
  const std::vector<std::string>& recovery;
};

using CommandArgs = std::vector<std::string>;
using CommandFn = int (*)(CliContext&, const CommandArgs&);

// The command of that name, or nullptr. "help" is not in the table: it runs without a
// game folder.
CommandFn FindCommand(const std::string& name);
// Every command name in the order the usage lists them, "help" last.
std::vector<std::string> CommandNames();
// True when the command takes that command flag (--active, --available, --dry-run, --json).
bool CommandTakesFlag(const std::string& name, const std::string& flag);
// True when the flag was given to the command.
bool HasFlag(const CliContext& ctx, const std::string& flag);

// Commands on single mods and on all mods.
int CmdList(CliContext& ctx, const CommandArgs& args);
int CmdStatus(CliContext& ctx, const CommandArgs& args);
int CmdConflicts(CliContext& ctx, const CommandArgs& args);
int CmdInfo(CliContext& ctx, const CommandArgs& args);
int CmdCreate(CliContext& ctx, const CommandArgs& args);
int CmdActivate(CliContext& ctx, const CommandArgs& args);
int CmdDeactivate(CliContext& ctx, const CommandArgs& args);
int CmdDeactivateAll(CliContext& ctx, const CommandArgs& args);
int CmdUpdate(CliContext& ctx, const CommandArgs& args);
int CmdUpdateAll(CliContext& ctx, const CommandArgs& args);
int CmdOptions(CliContext& ctx, const CommandArgs& args);
// group list|show|save|load|add|unload|update|delete.
int CmdGroup(CliContext& ctx, const CommandArgs& args);
int CmdRename(CliContext& ctx, const CommandArgs& args);
int CmdDelete(CliContext& ctx, const CommandArgs& args);
int CmdInstall(CliContext& ctx, const CommandArgs& args);  // install PATH [--name NAME]

// Shared by the commands ----------------------------------------------------------------
// Prints "korvane-cli: " + message on the error stream and returns code.
int Complain(CliContext& ctx, int code, const std::string& message);
int Complain(std::ostream& err, int code, const std::string& message);
// Checks the number of arguments; complains with the command's synopsis when it is off.
bool ArgCountIs(CliContext& ctx, const CommandArgs& args, size_t min, size_t max,
                const std::string& synopsis);
// True when every name is a mod of the mods folder; complains about the first that is not,
// naming the mods it may have meant.
bool ModsExist(CliContext& ctx, const CommandArgs& names);
// After a command on several mods of which some were refused: "2 of 3 mods activated;
// refused: "B"" (done: "activated"). Nothing for a single mod or when none was refused.
void ReportRefused(CliContext& ctx, size_t total, const std::vector<std::string>& refused,
                   const std::string& done);
// Relative game path as the engine's conflict lines show it, with backslashes.
std::string ShownPath(const std::string& rel);

// --dry-run of activate, deactivate and update: what would change, and no change.
int DryRunActivate(CliContext& ctx, const CommandArgs& names);
int DryRunDeactivate(CliContext& ctx, const CommandArgs& names);
int DryRunUpdate(CliContext& ctx, const CommandArgs& names);

// Update flags given as a decimal or 0x hexadecimal number of at most 0xFF.
bool ParseUpdateFlags(const std::string& text, uint32_t& flags);
