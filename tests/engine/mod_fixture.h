// A game folder fixture with views of the game's own files (the mods folder and the
// game's settings file left out), shared by the activation, deactivation and update tests.
#pragma once

#include <string>
#include <vector>

#include "fixtures/game_fixture.h"

class ModFixture : public GameFixture {
 protected:
  // "path=content" of every game file outside the mods folder, sorted.
  std::vector<std::string> GameFiles() const { return OutsideMods(tmp.Snapshot("game")); }
  // Every game file and folder outside the mods folder, sorted (folders end in "/").
  std::vector<std::string> GameTree() const { return OutsideMods(tmp.Tree("game")); }
  // "path=content" of every file in the backup folder.
  std::vector<std::string> BackupFiles() const { return tmp.Snapshot("game/MODS/!BACKUP"); }
  std::vector<std::string> BackupTree() const { return tmp.Tree("game/MODS/!BACKUP"); }

  // Lines are compared with the native delimiter: expected lines are written with "/".
  bool LogHas(const std::string& line) const {
    const std::string wanted = Native(line);
    for (const std::string& l : log) {
      if (Native(l) == wanted) return true;
    }
    return false;
  }
  int LogCount(const std::string& line) const {
    const std::string wanted = Native(line);
    int n = 0;
    for (const std::string& l : log) n += Native(l) == wanted ? 1 : 0;
    return n;
  }

 private:
  static std::vector<std::string> OutsideMods(std::vector<std::string> entries) {
    std::erase_if(entries, [](const std::string& e) {
      return e.rfind("MODS/", 0) == 0 || e.rfind("JSGME.INI", 0) == 0;
    });
    return entries;
  }
};
