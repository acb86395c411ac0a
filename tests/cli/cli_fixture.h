// A copy of the demo game folder in a temporary directory, and korvane-cli run on it,
// either in-process (Run) or as the real program (RunProgram).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/game_folder.h"

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

class CliFixture : public ::testing::Test, public GameFolder {
 protected:
  CliFixture();

  // RunCli with "--game <gameDir>" in front of args; input feeds the questions.
  CliResult Run(std::vector<std::string> args, const std::string& input = std::string(),
                bool terminal = false);
  // The real binary, started in folder cwd (the game folder when empty), with standard
  // input from /dev/null (not a terminal).
  CliResult RunProgram(const std::vector<std::string>& args, const std::string& cwd = "");

  // The game folder's files and folders with their contents, leaving out the engine's
  // own records in the mods folder (its settings file, backups and install logs): what
  // must be back as it was after a mod is activated and deactivated again.
  std::vector<std::string> GameState() const;
  // The names list --active prints, one per element.
  std::vector<std::string> ActiveMods();

  std::string ModsIni() const { return ModsIniText(); }
};

// A command line for the system's shell (sh, or cmd.exe on Windows): Quote an argument,
// OpenPipe runs a command and reads its standard output, ClosePipe gives its exit status
// (-1 when it did not exit normally). NullInput redirects standard input from nothing.
std::string ShellQuote(const std::string& text);
extern const char* const NullInput;
FILE* OpenPipe(const std::string& command);
int ClosePipe(FILE* pipe);

std::vector<std::string> Lines(const std::string& text);
bool Contains(const std::string& text, const std::string& part);
