#include "cli/cli_options.h"

#include <array>

namespace {

// Flags that a command takes for itself.
constexpr std::array<const char*, 2> kCommandFlags = {"--active", "--available"};

bool IsCommandFlag(const std::string& arg) {
  for (const char* flag : kCommandFlags) {
    if (arg == flag) return true;
  }
  return false;
}

// A long option with a value, given as "--name VALUE" or "--name=VALUE". Returns true when
// arg is that option; value is then set, or error when the value is missing.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& longName,
               const std::string& shortName, std::string& value, std::string& error) {
  const std::string& arg = args[i];
  if (arg.rfind(longName + "=", 0) == 0) {
    value = arg.substr(longName.size() + 1);
    return true;
  }
  if (arg != longName && (shortName.empty() || arg != shortName)) return false;
  if (i + 1 >= args.size()) {
    error = "option " + arg + " needs a value";
    return true;
  }
  value = args[++i];
  return true;
}

// A cluster of one-letter switches such as -yq. False when a letter is not a switch.
bool TakeShortSwitches(const std::string& arg, CliOptions& options) {
  for (size_t k = 1; k < arg.size(); ++k) {
    switch (arg[k]) {
      case 'y':
        options.answer = AnswerMode::Yes;
        break;
      case 'n':
        options.answer = AnswerMode::No;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'h':
        options.help = true;
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options,
                     std::string& error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (options.command.empty()) {
        options.command = arg;
      } else {
        options.args.push_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    if (TakeValue(args, i, "--game", "-C", value, error)) {
      if (!error.empty()) return false;
      options.gameDir = value;
    } else if (TakeValue(args, i, "--mods", "", value, error)) {
      if (!error.empty()) return false;
      options.modsName = value;
    } else if (TakeValue(args, i, "--log-file", "", value, error)) {
      if (!error.empty()) return false;
      options.logFile = value;
    } else if (arg == "--yes") {
      options.answer = AnswerMode::Yes;
    } else if (arg == "--no") {
      options.answer = AnswerMode::No;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (IsCommandFlag(arg)) {
      options.commandFlags.push_back(arg);
    } else if (arg[1] != '-' && TakeShortSwitches(arg, options)) {
      // handled
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

std::string CliUsage() {
  return R"(Usage: korvane-cli [OPTIONS] COMMAND [ARGS...]

Options
  -C, --game DIR     the game folder (default: the current directory)
  --mods NAME        when the mods folder is missing, create NAME under the game folder
                     and use it
  -y, --yes          answer OK to every question
  -n, --no           answer Cancel to every question (the default when standard input
                     is not a terminal)
  -q, --quiet        do not print the log lines
  --log-file FILE    also append every log line, time-stamped, to FILE
  -h, --help         this text
  --version          the version

Commands
  list [--active | --available]   the available and the activated mods
  info MOD                        the mod's description
  create NAME                     make a new, empty mod folder
  activate MOD...                 activate, in the order given
  deactivate MOD...               deactivate, in the order given
  deactivate-all                  deactivate every mod, after a question
  update MOD...                   update, in the order given
  update-all                      update every active mod, oldest first
  options MOD [FLAGS]             print the mod's update flags, or store FLAGS
                                  (decimal or 0x hex, at most 0xFF)
  group list                      the group names
  group show NAME                 the group's members, in stored order
  group save NAME                 store the activated mods as group NAME
  group load NAME                 deactivate all, then activate the group
  group add NAME                  activate the group's mods in addition
  group unload NAME               deactivate the group's mods
  group update NAME               update the group's mods
  group delete NAME               delete the group
  rename OLD NEW                  rename an inactive mod
  delete MOD                      delete an inactive mod's folder for good, after a question

Exit status: 0 done, 1 refused or cancelled, 2 bad input, 3 a file error ended the
operation.
)";
}
