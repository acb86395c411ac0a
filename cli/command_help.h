// The usage text and the help of each command (korvane-cli help COMMAND, COMMAND --help).
#pragma once

#include <string>

// The usage printed by --help: options, then each command with a one-line summary.
std::string CliUsage();

// The help of one command; false when there is no such command. A command without help
// of its own gets its synopsis line from the usage and a pointer to it.
bool CommandHelpText(const std::string& command, std::string& text);
