/*
 * Checks archive entry paths and chooses which unpacked folder is the mod's. SafeEntryPath splits
 * a stored name on either slash, drops empty and "." parts, refuses absolute paths, ".." and any
 * name WindowsNameProblem rejects, then rejoins the parts with the native delimiter. ChooseModRoot
 * walks a chain of single folders through the list callback. It returns at a mods folder holding
 * exactly one folder, or at a folder the game folder also has; otherwise it takes the top's lone
 * folder.
 */
#include "engine/archive_layout.h"

#include <string_view>

#include "engine/name_rules.h"
#include "support/paths.h"

std::string SafeEntryPath(const std::string& stored, std::string& why) {
  why.clear();
  if (stored.empty()) {
    why = "an entry without a name";
    return std::string();
  }
  const auto isDelim = [](char c) { return c == '/' || c == '\\'; };
  // A drive letter makes the path absolute even without a delimiter after it: "C:x.esp" is
  // refused.
  const bool drive =
      stored.size() >= 2 && stored[1] == ':' &&
      ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'));
  if (isDelim(stored[0]) || drive) {
    why = "an absolute path";
    return std::string();
  }
  std::string rel;
  size_t start = 0;
  // The `<=` reads the part after the last delimiter: for "a/b" the parts are "a" and "b", then
  // start is 4 and the loop ends.
  while (start <= stored.size()) {
    size_t end = start;
    while (end < stored.size() && !isDelim(stored[end])) ++end;
    const std::string_view part = std::string_view(stored).substr(start, end - start);
    start = end + 1;
    // Archivers write "./name" and "folder//name"; neither means anything else.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      why = "a path that climbs out of the mod (\"..\")";
      return std::string();
    }
    why = WindowsNameProblem(part);
    if (!why.empty()) return std::string();
    if (!rel.empty()) rel += PathDelim;
    rel += part;
  }
  return rel;
}

RootChoice ChooseModRoot(const ListFolderFn& list,
                         const std::unordered_set<std::string>& gameFolders,
                         const std::string& modsName) {
  RootChoice choice;
  std::string rel;
  // Down a chain of single folders (files beside them left out), looking for a MODS
  // folder holding one mod, or for folders the game folder has too.
  for (int depth = 0; depth < 8; ++depth) {
    const FolderListing level = list(rel);
    for (const std::string& folder : level.folders) {
      const std::string folded = FoldCase(folder);
      // A game may have a mods folder of its own, where such an archive's files belong.
      if ((folded != "mods" && folded != modsName) || gameFolders.count(folded) != 0) continue;
      const FolderListing inside = list(rel + folder + PathDelim);
      if (inside.folders.size() != 1) continue;
      choice.path.push_back(folder);
      choice.path.push_back(inside.folders.front());
      choice.reason = "the one mod in its " + folder + " folder";
      return choice;
    }
    for (const std::string& folder : level.folders) {
      if (gameFolders.count(FoldCase(folder)) == 0) continue;
      choice.reason = "its folder " + folder + " is one of the game folder's";
      return choice;
    }
    // The chain goes on only through exactly one folder, files beside it ignored, for at most 8
    // levels.
    if (level.folders.size() != 1) break;
    choice.path.push_back(level.folders.front());
    rel += level.folders.front() + PathDelim;
  }
  // No chain matched, so its path is dropped; the fallback also requires the top to hold no files.
  choice.path.clear();
  const FolderListing level = list(std::string());
  if (level.folders.size() == 1 && level.files.empty()) {
    choice.path.push_back(level.folders.front());
    choice.reason = "it holds this one folder and nothing else";
  }
  return choice;
}
