// The link guard: a path is refused when any folder on its way below the root is a link,
// whatever paths were asked about before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/ownership.h"
#include "fixtures/temp_folder.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// The guard remembers the folder of the last path and every folder it looked at: a later
// path that shares some of them, or only the first letters of a folder's name, must still
// have its own folders looked at.
TEST(LinkGuard, EveryFolderOnTheWayCounts) {
  SKIP_WITHOUT_SYMLINKS();
  TempFolder tmp;
  tmp.MakeDir("root/data/tex");
  tmp.MakeDir("root/data/text/deep");
  tmp.MakeDir("outside");
  fs::create_directory_symlink(tmp / "outside", tmp / "root/data/te");
  fs::create_directory_symlink(tmp / "outside", tmp / "root/data/text/deep/in");
  const std::string root = tmp / "root/";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, bool>> paths;  // asked in turn: crosses a link?
  } cases[] = {
      {"a sibling whose name starts like the clear folder's",
       {{"data/tex/a.dds", false}, {"data/te/b.dds", true}, {"data/tex/c.dds", false}}},
      {"a clear folder whose name starts like the link's",
       {{"data/text/a.dds", false}, {"data/te/b.dds", true}}},
      {"a link below the clear folder",
       {{"data/text/deep/a.dds", false},
        {"data/text/deep/in/b.dds", true},
        {"data/text/deep/c.dds", false}}},
      {"files of one folder, then a file above it",
       {{"data/tex/a.dds", false},
        {"data/tex/b.dds", false},
        {"data/c.dds", false},
        {"data/te/d.dds", true}}},
      {"the link itself as a file's name", {{"data/tex/a.dds", false}, {"data/te", false}}},
  };
  for (const Case& c : cases) {
    LinkGuard guard({root});
    for (const auto& [rel, crosses] : c.paths) {
      EXPECT_EQ(guard.Crosses(Native(rel)), crosses) << c.what << ": " << rel;
    }
  }
}

}  // namespace
