// Whether the folder a front end starts in is a game folder, or it must ask for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_folder.h"
#include "fixtures/temp_folder.h"

namespace {

// Each case builds a fresh "game" folder holding only the listed folders and files, and expects
// the same answer with and without a trailing slash. A MODS folder counts in any letter case, and
// so does a JSGME.INI file. A plain file named MODS does not count, and neither does a folder
// whose name only starts with MODS.
TEST(GameFolder, FoundByItsSettingsFileOrItsModsFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // inside the candidate
    std::vector<std::string> files;
    bool expected;
  } cases[] = {
      {"empty", {}, {}, false},
      {"mods folder", {"MODS"}, {}, true},
      {"mods folder in another case", {"mods"}, {}, true},
      {"settings file naming another folder", {}, {"JSGME.INI"}, true},
      {"a file named like the mods folder", {}, {"MODS"}, false},
      {"other folders only", {"Data", "MODS2"}, {"game.exe"}, false},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    tmp.MakeDir("game");
    for (const std::string& folder : c.folders) tmp.MakeDir("game/" + folder);
    for (const std::string& file : c.files) tmp.Write("game/" + file, "[MODS FOLDER]\r\n");
    EXPECT_EQ(IsGameFolder(tmp / "game"), c.expected) << c.what;
    EXPECT_EQ(IsGameFolder(tmp / "game/"), c.expected) << c.what;
  }
  // Neither a path that does not exist nor an empty path is a game folder.
  TempFolder tmp;
  EXPECT_FALSE(IsGameFolder(tmp / "missing"));
  EXPECT_FALSE(IsGameFolder(""));
}

}  // namespace
