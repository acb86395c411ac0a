#include "cli/cli_options.h"

#include <array>

namespace {

// Flags that a command takes for itself; the command table says which command takes which.
constexpr std::array<const char*, 4> kCommandFlags = {"--active", "--available", "--dry-run",
                                                      "--json"};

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
    bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-' && arg.rfind("--name", 0) != 0;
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
