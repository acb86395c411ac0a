// The command table and the checks that every command shares.
#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "cli/suggestions.h"
#include "engine/mods_handler.h"
#include "support/paths.h"

namespace {

// Binds a command name to the function that runs it.
struct CommandEntry {
  const char* name;
  CommandFn run;
};

// This order is both the search order of FindCommand and the order the usage lists commands in.
// "help" is absent and is appended by CommandNames.
constexpr CommandEntry kCommands[] = {
    {"list", CmdList},
    {"status", CmdStatus},
    {"conflicts", CmdConflicts},
    {"info", CmdInfo},
    {"create", CmdCreate},
    {"activate", CmdActivate},
    {"deactivate", CmdDeactivate},
    {"deactivate-all", CmdDeactivateAll},
    {"update", CmdUpdate},
    {"update-all", CmdUpdateAll},
    {"options", CmdOptions},
    {"group", CmdGroup},
    {"rename", CmdRename},
    {"delete", CmdDelete},
    {"install", CmdInstall},
};

// A flag is accepted only for the command it is paired with, so --json for activate, for example,
// is not in the table.
struct FlagEntry {
  const char* command;
  const char* flag;
};

// The command flags each command takes.
constexpr FlagEntry kCommandFlags[] = {
    {"list", "--active"},    {"list", "--available"},     {"list", "--json"},
    {"status", "--json"},    {"conflicts", "--json"},     {"activate", "--dry-run"},
    {"update", "--dry-run"}, {"deactivate", "--dry-run"},
};

}  // namespace

// Exact, case-sensitive match; nullptr for an unknown name and for "help".
CommandFn FindCommand(const std::string& name) {
  for (const CommandEntry& entry : kCommands) {
    if (name == entry.name) return entry.run;
  }
  return nullptr;
}

// Returns a new vector on each call; "help" is always last.
std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const CommandEntry& entry : kCommands) names.push_back(entry.name);
  names.push_back("help");
  return names;
}

// A flag counts only when one entry pairs it with this very command.
bool CommandTakesFlag(const std::string& name, const std::string& flag) {
  return std::any_of(
      std::begin(kCommandFlags), std::end(kCommandFlags),
      [&](const FlagEntry& entry) { return name == entry.command && flag == entry.flag; });
}

// Checks only what was given, not whether the command takes the flag; CommandTakesFlag is the
// separate check for that.
bool HasFlag(const CliContext& ctx, const std::string& flag) {
  const std::vector<std::string>& flags = ctx.options.commandFlags;
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// Flushed at once, so the message is not held in a buffer behind later output.
int Complain(std::ostream& err, int code, const std::string& message) {
  err << "korvane-cli: " << message << '\n';
  err.flush();
  return code;
}

int Complain(CliContext& ctx, int code, const std::string& message) {
  // Standard output is flushed first, so lines the command already printed appear before the
  // complaint when both streams share a terminal.
  ctx.out.flush();
  return Complain(ctx.err, code, message);
}

// The bounds are inclusive; commands that take any number of mods pass SIZE_MAX as max. Returns
// false after complaining with BadInput.
bool ArgCountIs(CliContext& ctx, const CommandArgs& args, size_t min, size_t max,
                const std::string& synopsis) {
  if (args.size() >= min && args.size() <= max) return true;
  Complain(ctx, Exit::BadInput, "usage: korvane-cli " + synopsis);
  return false;
}

// Stops at the first unknown name, so only one is reported; an empty list passes. The list of
// known names is built only when a name fails.
bool ModsExist(CliContext& ctx, const CommandArgs& names) {
  for (const std::string& name : names) {
    if (ctx.handler.FindMod(name) >= 0) continue;
    std::vector<std::string> known;
    for (const ModsRec& mod : ctx.handler.AllMods) known.push_back(mod.Name);
    Complain(
        ctx, Exit::BadInput,
        "no mod named \"" + name + "\" in " + ExcludeTrailingPathDelimiter(ctx.handler.SourceRoot) +
            " (mod names are matched exactly, letter case included)" + DidYouMean(name, known));
    return false;
  }
  return true;
}

void ReportRefused(CliContext& ctx, size_t total, const std::vector<std::string>& refused,
                   const std::string& done) {
  // With a single mod, or with none refused, each per-mod message has already said enough.
  if (total < 2 || refused.empty()) return;
  std::string names;
  // For refused {"B", "C"} this builds "B", "C", each name in double quotes.
  for (const std::string& name : refused) names += (names.empty() ? "\"" : ", \"") + name + "\"";
  // With total 3 and one refused mod: "2 of 3 mods activated; refused: "B"". The exit code is
  // ignored; the caller decides its own.
  Complain(ctx, Exit::Refused,
           std::to_string(total - refused.size()) + " of " + std::to_string(total) + " mods " +
               done + "; refused: " + names);
}

std::string ShownPath(const std::string& rel) { return ToBackslashes(rel); }

bool ParseUpdateFlags(const std::string& text, uint32_t& flags) {
  // Hex needs more than two characters, so "0x" alone is read as decimal and fails at the 'x'.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  size_t start = hex ? 2 : 0;
  // Empty text is refused here.
  if (text.size() <= start) return false;
  uint64_t value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // Checking after each digit keeps value at most 0xFF * 16 + 15, so the 64-bit sum cannot
    // overflow. "0x1F" gives 1, then 31. "256" passes 25, then stops at 256. Leading zeros are
    // accepted.
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (value > 0xFF) return false;  // only the low eight bits mean anything
  }
  // flags is written only on success and keeps its old value after a false return.
  flags = static_cast<uint32_t>(value);
  return true;
}
