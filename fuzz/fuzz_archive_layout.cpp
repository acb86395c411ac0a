// Fuzzes the layout rules for what an archive holds (SafeEntryPath, ChooseModRoot). The
// input: entry paths as an archive stores them, one per line; a line ending in "/" is a
// folder. The game folder's top folders are "data" and "textures".
//
// Properties:
//  - A path SafeEntryPath admits is relative, never climbs out ("." and ".." are no part
//    of it), has no empty part, and each part is a name Windows can hold; a refusal always
//    gives its reason.
//  - The mod's folder ChooseModRoot picks is a chain of folders that exist in the tree of
//    admitted entries, at most nine deep; with no reason given, it is the top itself.
//  - Each reason matches the shape it names: "holds this one folder and nothing else"
//    only for a top with exactly one folder and no files; the game-folder reason only when
//    the chosen folder holds a folder the game folder has too.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/archive_layout.h"
#include "engine/name_rules.h"
#include "fuzz/fuzz_support.h"
#include "support/paths.h"

namespace {

// Folders by their path from the top ("" or ending with a delimiter), as ListFolderFn
// gives them.
using Tree = std::map<std::string, FolderListing>;

void AddEntry(Tree& tree, const std::string& rel, bool isFolder) {
  std::string dir;
  size_t start = 0;
  for (;;) {
    const size_t end = rel.find(PathDelim, start);
    const std::string name = rel.substr(start, end == std::string::npos ? end : end - start);
    FolderListing& parent = tree[dir];
    const bool last = end == std::string::npos;
    std::vector<std::string>& list = last && !isFolder ? parent.files : parent.folders;
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    if (last) {
      if (isFolder) tree[dir + name + PathDelim];
      return;
    }
    dir += name + PathDelim;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Tree tree;
  tree[std::string()];
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string stored = input.substr(start, end - start);
    start = end + 1;
    const bool isFolder = !stored.empty() && stored.back() == '/';

    std::string why;
    const std::string rel = SafeEntryPath(stored, why);
    if (rel.empty()) {
      FUZZ_CHECK(!why.empty() || stored.find_first_not_of("./\\") == std::string::npos);
      continue;
    }
    FUZZ_CHECK(why.empty());
    FUZZ_CHECK(rel.front() != PathDelim && rel.back() != PathDelim);
    size_t from = 0;
    for (;;) {
      const size_t next = rel.find(PathDelim, from);
      const std::string part = rel.substr(from, next == std::string::npos ? next : next - from);
      FUZZ_CHECK(!part.empty() && part != "." && part != "..");
      FUZZ_CHECK(WindowsNameProblem(part).empty());
      if (next == std::string::npos) break;
      from = next + 1;
    }
    // A file and a folder of one name: the archive reader keeps the first; so does this.
    bool clash = false;
    std::string dir;
    for (size_t at = 0; !clash;) {
      const size_t next = rel.find(PathDelim, at);
      const FolderListing& parent = tree[dir];
      const std::string name = rel.substr(at, next == std::string::npos ? next : next - at);
      const bool wantFolder = next != std::string::npos || isFolder;
      const auto& other = wantFolder ? parent.files : parent.folders;
      clash = std::find(other.begin(), other.end(), name) != other.end();
      if (next == std::string::npos) break;
      dir += name + PathDelim;
      at = next + 1;
    }
    if (!clash) AddEntry(tree, rel, isFolder);
  }
  for (auto& [dir, listing] : tree) {
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
  }

  const std::unordered_set<std::string> gameFolders{"data", "textures"};
  const RootChoice choice = ChooseModRoot(
      [&tree](const std::string& rel) {
        const auto found = tree.find(rel);
        FUZZ_CHECK(found != tree.end());  // only folders that exist are listed
        return found->second;
      },
      gameFolders, "mods");

  FUZZ_CHECK(choice.path.size() <= 9);
  FUZZ_CHECK(!choice.reason.empty() || choice.path.empty());
  std::string root;
  for (const std::string& step : choice.path) {
    const FolderListing& level = tree.at(root);
    FUZZ_CHECK(std::find(level.folders.begin(), level.folders.end(), step) != level.folders.end());
    root += step + PathDelim;
  }
  if (choice.reason == "it holds this one folder and nothing else") {
    FUZZ_CHECK(choice.path.size() == 1);
    FUZZ_CHECK(tree.at("").folders.size() == 1 && tree.at("").files.empty());
  }
  if (choice.reason.find("is one of the game folder's") != std::string::npos) {
    bool holdsGameFolder = false;
    for (const std::string& folder : tree.at(root).folders) {
      holdsGameFolder = holdsGameFolder || gameFolders.count(FoldCase(folder)) != 0;
    }
    FUZZ_CHECK(holdsGameFolder);
  }
  return 0;
}
