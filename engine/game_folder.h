// Whether a folder is one Korvane has worked on or can work on at once: the front ends
// ask for the game folder only when the folder they start in is not one.
#pragma once

#include <string>

// True when folder holds the game's settings file (which names the mods folder) or a
// mods folder under its default name.
bool IsGameFolder(const std::string& folder);
