// The names a user may give: a mod's folder, the mods folder, a group. One rule for the
// window, the command line and the engine's own checks, with the reason a name is refused.
#pragma once

#include <string>
#include <string_view>

// No name may hold these; the name prompts list them in this order.
inline constexpr const char* ForbiddenNameChars = "<>|\"\\/:*?=";

// "Non valid characters: <>|"\/:*?=", the name prompts' message for them.
std::string NonValidCharactersMessage();

// Why name cannot be the name of a mod's folder (or of the mods folder); empty when it
// can. The name is taken as it is: blanks at its ends are a reason too.
std::string FolderNameProblem(std::string_view name);

// The name as typed, without the blanks and control characters at its ends. Empty, with
// the reason in why, when it cannot name a folder.
std::string CheckFolderName(std::string_view typed, std::string& why);

// Why name cannot name a group; empty when it can. A group is a key of the mods folder's
// settings file, so the name must read back as it was written: no control characters (a
// line break would split it), no blanks at its ends (they are not kept) and no ";" first
// (the line would read as a comment). "=" may stand in it: it is stored as "-".
std::string GroupNameProblem(std::string_view name);

// CON, NUL, COM1, LPT1 and their kin, with any extension: Windows makes no file of them.
bool IsReservedDeviceName(std::string_view name);

// Why Windows could not hold name as the name of a file or folder; empty when it can.
std::string WindowsNameProblem(std::string_view name);
