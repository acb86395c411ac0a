// Which game folder a start works on: the folder given as the argument, else the folder
// the program was started in when it is a game folder, else the one the user picks (the
// picker opens in the game folder opened last).
#pragma once

#include <QString>
#include <string>
#include <vector>

struct StartArguments {
  std::vector<std::string> switches;  // for SetProgramArgs: "-u", "/U", "/update", ...
  QString folder;                     // the game folder argument; empty when none
};

// A switch is an argument that begins with "-", or with "/" and holds no other "/" and
// names no existing folder ("/U", "/update"); any other argument is the game folder (the
// first one counts). So a folder such as "/usr/games/x" is never read as a switch.
StartArguments SplitArguments(const std::vector<std::string>& args);

// The game folder, with a trailing delimiter; empty when there is none to work on (the
// user cancelled the picker, or the argument is no folder, which an error box says).
// unattended: a run that must not ask (the switch U); it works on startDir.
std::string ChooseGameFolder(const QString& argument, const std::string& startDir,
                             bool unattended);
