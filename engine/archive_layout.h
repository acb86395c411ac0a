// Reading the layout of what an archive holds: which entry paths may be placed at all,
// and which folder in it is the mod's folder. Pure functions of names, so that they can be
// checked on any input without a disk.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// An archive entry's path relative to the mod, with the native delimiter. Empty when the
// entry may not be placed, with the reason in why; an empty why means there is nothing
// to place (the entry "./"). A path returned never climbs out of the mod, is never
// absolute, and each of its names is one Windows can hold.
std::string SafeEntryPath(const std::string& stored, std::string& why);

// One folder of what was unpacked: its sub-folders and its other entries, each sorted.
struct FolderListing {
  std::vector<std::string> folders;
  std::vector<std::string> files;  // and anything else that is not a folder
};

// Lists the folder at rel, a path from the top ("" for the top itself, else ending with
// the native delimiter).
using ListFolderFn = std::function<FolderListing(const std::string& rel)>;

// Where the mod's folder is: its path from the top (empty: the top itself) and why it was
// chosen (empty: it could not be told, and the top is taken).
struct RootChoice {
  std::vector<std::string> path;
  std::string reason;
};

// Chooses the mod's folder. gameFolders holds the folded names of the game folder's top
// folders, modsName the folded name of the mods folder. Of what the top holds: down a
// chain of single folders (files beside them left out), a MODS (or mods folder) folder
// holding one mod, or a folder the game folder has too; else the one folder when the top
// holds that and nothing else; else the top.
RootChoice ChooseModRoot(const ListFolderFn& list,
                         const std::unordered_set<std::string>& gameFolders,
                         const std::string& modsName);
