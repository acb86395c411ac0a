// The command line of korvane-cli: global options, the command and its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

// How questions are answered: asked on the terminal, or answered without asking.
enum class AnswerMode { Ask, Yes, No };

struct CliOptions {
  std::string gameDir;                  // -C / --game; empty: the current directory
  std::optional<std::string> modsName;  // --mods NAME
  std::optional<AnswerMode> answer;     // --yes / --no; unset: decided by the terminal
  bool quiet = false;                   // -q
  std::string logFile;                  // --log-file FILE
  bool help = false;
  bool version = false;
  std::string command;            // empty when none was given
  std::vector<std::string> args;  // the command's arguments, in order
  // Flags that belong to a command rather than to the program (list's --active and
  // --available, --dry-run, --json); the command table judges them.
  std::vector<std::string> commandFlags;
};

// Parses args (without the program name). Global options may stand before or after the
// command; "--" ends option parsing, so that a name starting with "-" can be given.
// False with error set when an option is unknown or lacks its value.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);
