// korvane-cli install: the demo mods as a zip, a 7z and a tar.gz made with bsdtar, each
// added, activated and deactivated by the real program; its exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class CliInstallTest : public CliFixture {
 protected:
  CliInstallTest() { fs::create_directories(tmp / "downloads"); }

  // bsdtar -a -cf downloads/archive -C folder names..., the format from the suffix.
  std::string Pack(const std::string& archive, const std::string& folder, const Strings& names,
                   const std::string& options = std::string()) {
    const std::string file = tmp / ("downloads/" + archive);
    std::string command = "bsdtar " + options + " -a -cf " + Quote(file) + " -C " + Quote(folder);
    for (const std::string& name : names) command += " " + Quote(name);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
  }

  // The files of a folder with their contents, folders with a trailing "/".
  Strings TreeOf(const std::string& rel) const {
    Strings tree = tmp.Tree(rel);
    const Strings files = tmp.Snapshot(rel);
    tree.insert(tree.end(), files.begin(), files.end());
    return tree;
  }

  const std::string demo = KORVANE_DEMO_GAME;
};

TEST_F(CliInstallTest, DemoModsFromZip7zAndTarGzAreAddedActivatedAndDeactivatedExactly) {
  struct Case {
    std::string archive;
    std::string folder;  // what bsdtar packs from
    Strings names;
    std::string mod;  // the demo mod the archive holds
  };
  // One top folder; the game's own folders at the top; a MODS folder holding the mod.
  const std::vector<Case> cases = {
      {"HD Textures v2.zip", demo + "/MODS", {"HD Textures"}, "HD Textures"},
      {"Sky Overhaul v2.7z",
       demo + "/MODS/Sky Overhaul",
       {"data", "documentation"},
       "Sky Overhaul"},
      {"New Sounds v2.tar.gz", demo, {"MODS/New Sounds Pack"}, "New Sounds Pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string archive = Pack(c.archive, c.folder, c.names);
    const std::string name = c.archive.substr(0, c.archive.find(" v2.")) + " v2";

    const CliResult added = RunProgram({"install", archive});
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_TRUE(Contains(added.out, "Mod added: " + name)) << added.out;
    EXPECT_EQ(TreeOf("game/MODS/" + name), TreeOf("game/MODS/" + c.mod));
    EXPECT_TRUE(Contains(RunProgram({"list", "--available"}).out, name + "\n"));

    const Strings before = GameState();
    const CliResult on = RunProgram({"activate", name});
    ASSERT_EQ(on.code, 0) << on.err;
    EXPECT_NE(GameState(), before);
    const CliResult off = RunProgram({"deactivate", name});
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_EQ(GameState(), before);
  }
}

TEST_F(CliInstallTest, ExitStatuses) {
  const std::string archive = Pack("Pack.zip", demo + "/MODS", {"No Intro"});
  tmp.Write("downloads/notes.txt", "not an archive");
  const std::string secret = Pack("Secret.zip", demo + "/MODS", {"No Intro"},
                                  "--options zip:encryption=zipcrypt --passphrase pw");
  struct Case {
    Strings args;
    int code;
    std::string err;  // a part of it
  };
  const std::vector<Case> cases = {
      {{"install", tmp / "downloads/missing.zip"}, 2, "No such file or directory"},
      {{"install", tmp / "downloads/notes.txt"}, 2, "is not an archive Korvane reads"},
      {{"install", archive, "--name", "bad|name"}, 2, "Non valid characters"},
      {{"install"}, 2, "usage: korvane-cli install PATH [--name NAME]"},
      {{"install", archive, "--name"}, 2, "usage: korvane-cli install PATH [--name NAME]"},
      {{"install", secret}, 1, "it is encrypted"},
      {{"install", archive, "--name=No Intro"}, 1, "already exists. Nothing was added."},
  };
  ASSERT_EQ(RunProgram({"list"}).code, 0);  // the first run writes the game's settings
  const Strings before = GameState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliResult result = RunProgram(c.args);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
    EXPECT_EQ(GameState(), before);
  }

  // A relative path is taken from the current directory, whatever the game folder.
  const CliResult added =
      RunProgram({"-C", gameDir, "install", "Pack.zip", "--name", "No Intro 2"}, tmp / "downloads");
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(TreeOf("game/MODS/No Intro 2"), TreeOf("game/MODS/No Intro"));
  const CliResult again = RunProgram({"install", archive, "--name", "no intro 2"});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(Contains(again.err, "already exists")) << again.err;
}

}  // namespace
