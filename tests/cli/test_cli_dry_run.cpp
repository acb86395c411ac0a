// --dry-run: it changes nothing, and what it lists is what the command then does, with
// the same exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "cli_fixture.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;
using Paths = std::set<std::string>;

// Wall-clock nanoseconds since the Unix epoch, from which the table below stamps written files one
// hour ahead.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class CliDryRunTest : public CliFixture {
 protected:
  // A fresh copy of the demo game for each case of a table.
  void Reset() {
    // The previous case's copy is removed first, so each case starts from the demo game's files
    // alone and none of its own.
    fs::remove_all(tmp / "game");
    fs::copy(KORVANE_DEMO_GAME, tmp / "game", fs::copy_options::recursive);
    ASSERT_EQ(Run({"list"}).code, 0);  // the first run leaves the engine's records
  }

  void Quietly(Names args) {
    // --yes and -q go in front of the command. A non-zero exit is a fatal failure, but ASSERT only
    // returns from this helper, so callers check HasFatalFailure.
    args.insert(args.begin(), {"--yes", "-q"});
    const CliResult result = Run(args);
    ASSERT_EQ(result.code, 0) << testing::PrintToString(args) << result.err;
  }

  // path=content of every file below folder ("game" or a mod folder), backslashes.
  std::map<std::string, std::string> Files(const std::string& folder, bool skipMods) const {
    std::map<std::string, std::string> files;
    // Each snapshot entry is path=content. It is split at the first '=', with the path before it
    // and the content after it.
    for (const std::string& entry : tmp.Snapshot(folder)) {
      const size_t eq = entry.find('=');
      std::string path = entry.substr(0, eq);
      // With skipMods the mods folder is left out, so that only the game's own files are compared.
      if (skipMods && path.rfind("MODS/", 0) == 0) continue;
      // Slashes become backslashes, which matches the paths the dry run prints, such as
      // data\textures\sky.dds.
      std::replace(path.begin(), path.end(), '/', '\\');
      files[path] = entry.substr(eq + 1);
    }
    return files;
  }
};

Paths Changed(const std::map<std::string, std::string>& before,
              const std::map<std::string, std::string>& after) {
  // Collects the paths that are missing from after, whose content differs, or that are new in
  // after, so a removal, a change and an addition all count alike.
  Paths changed;
  for (const auto& [path, content] : before) {
    const auto now = after.find(path);
    if (now == after.end() || now->second != content) changed.insert(path);
  }
  for (const auto& [path, content] : after) {
    if (before.count(path) == 0) changed.insert(path);
  }
  return changed;
}

// The game paths of the listed lines whose verb changes the game folder, and those whose
// verb changes the mod folder.
void ListedPaths(const std::string& out, Paths& game, Paths& mod) {
  // Matches a line indented by two spaces: a lazy verb up to the first " data\" path, then an
  // optional note in parentheses. Example: "  copy into the mod data\config.ini (changed in the
  // game folder)" gives the verb "copy into the mod".
  static const std::regex line(R"(^  (.*?) (data\\[^ ]*)( \(.*\))?$)");
  for (const std::string& text : Lines(out)) {
    std::smatch match;
    if (!std::regex_match(text, match, line)) continue;
    const std::string verb = match[1];
    if (verb == "copy into the mod" || verb == "move into the mod" ||
        verb == "delete from the mod") {
      mod.insert(match[2]);
      // A move takes the file out of the game folder as well as putting it into the mod, so its
      // path counts for both.
      if (verb == "move into the mod") game.insert(match[2]);
    } else if (verb != "keep" && verb != "record" && verb != "skip" && verb != "create folder" &&
               verb != "remove folder") {
      // Any verb other than keep, record, skip and the two folder verbs (replace, add, remove,
      // restore, override, stop at) counts as a change to a game file.
      game.insert(match[2]);
    }
  }
}

TEST_F(CliDryRunTest, ItChangesNothingAndListsWhatTheCommandDoes) {
  // The setups below write game files with this time, one hour after now.
  const int64_t later = NowNs() + 3600LL * 1000000000LL;
  struct Case {
    std::string name;
    std::function<void()> setup;
    Names command;  // run with --dry-run, then for real with --yes
    int code;
    Names lines;        // the dry run's output, in any order
    Paths gameChanged;  // by the real run, relative to the game folder
    std::string mod;    // the mod whose folder changes, if any
    Paths modChanged;
  };
  const Case cases[] = {
      {"activate three, each against the ones before",
       [] {},
       {"activate", "HD Textures", "Sky Overhaul", "No Intro"},
       0,
       {"Would activate \"HD Textures\":",
        "  replace data\\textures\\rock.dds (the game's file is backed up)",
        "  replace data\\textures\\sky.dds (the game's file is backed up)",
        "Would activate \"Sky Overhaul\" if the question is answered yes (it overrides 1 file of "
        "active mods):",
        "  override data\\textures\\sky.dds (a file of HD Textures; backed up)",
        "Would activate \"No Intro\":", "  remove data\\video\\intro.bik (backed up)"},
       {"data\\textures\\rock.dds", "data\\textures\\sky.dds", "data\\video\\intro.bik"},
       "",
       {}},
      {"activate into new folders",
       [] {},
       {"activate", "New Sounds Pack"},
       0,
       {"Would activate \"New Sounds Pack\":", "  create folder data\\sounds\\ambient",
        "  add data\\sounds\\ambient\\forest.wav", "  add data\\sounds\\ambient\\rain.wav"},
       {"data\\sounds\\ambient\\forest.wav", "data\\sounds\\ambient\\rain.wav"},
       "",
       {}},
      {"deactivate in stacking order, each after the ones before",
       [&] {
         // The setups capture the fixture by reference so they can call Quietly. A failed ASSERT
         // there only leaves the lambda, and the loop checks for it.
         Quietly({"activate", "HD Textures", "Sky Overhaul"});
       },
       {"deactivate", "Sky Overhaul", "HD Textures"},
       0,
       {"Would deactivate \"Sky Overhaul\":",
        "  restore data\\textures\\sky.dds (the file it replaced comes back)",
        "Would deactivate \"HD Textures\":",
        "  restore data\\textures\\rock.dds (the file it replaced comes back)",
        "  restore data\\textures\\sky.dds (the file it replaced comes back)"},
       {"data\\textures\\rock.dds", "data\\textures\\sky.dds"},
       "",
       {}},
      {"deactivate against the stacking rule",
       [&] {
         Quietly({"activate", "HD Textures", "Sky Overhaul"});
       },
       {"deactivate", "HD Textures", "Sky Overhaul"},
       1,
       {"Would deactivate \"Sky Overhaul\":",
        "  restore data\\textures\\sky.dds (the file it replaced comes back)"},
       {"data\\textures\\sky.dds"},
       "",
       {}},
      {"deactivate a mod whose file the user replaced",
       [&] {
         Quietly({"activate", "HD Textures"});
         // The user's own content replaces the mod's file, so the deactivation keeps it and only
         // sky.dds is expected to change.
         tmp.Write("game/data/textures/rock.dds", "the user's own rock");
       },
       {"deactivate", "HD Textures"},
       0,
       {"Would deactivate \"HD Textures\":",
        "  keep data\\textures\\rock.dds (not the file the mod placed; its backup stays)",
        "  restore data\\textures\\sky.dds (the file it replaced comes back)"},
       {"data\\textures\\sky.dds"},
       "",
       {}},
      {"update carries changed and new game files into the mod",
       [&] {
         // The update flags are set before activation, and the dry run's line repeats them as
         // 0x2F.
         Quietly({"options", "Balance Tweaks", "0x2F"});
         Quietly({"activate", "Balance Tweaks"});
         tmp.Write("game/data/config.ini", "[Game]\r\nDifficulty=Insane\r\n", later);
         tmp.Write("game/data/extra.cfg", "new", later);
       },
       {"update", "Balance Tweaks"},
       0,
       {"Would update \"Balance Tweaks\" (update flags 0x2F), then count it as the latest "
        "activation:",
        "  copy into the mod data\\config.ini (changed in the game folder)",
        "  copy into the mod data\\extra.cfg (new in the game folder)"},
       {},
       "Balance Tweaks",
       {"data\\config.ini", "data\\extra.cfg"}},
      {"deactivate moves game changes into the mod first",
       [&] {
         Quietly({"options", "Balance Tweaks", "0x2F"});
         Quietly({"activate", "Balance Tweaks"});
         tmp.Write("game/data/config.ini", "[Game]\r\nDifficulty=Insane\r\n", later);
         tmp.Write("game/data/extra.cfg", "new", later);
       },
       {"deactivate", "Balance Tweaks"},
       0,
       {"Would deactivate \"Balance Tweaks\", updating the mod first (update flags 0x2F):",
        "  move into the mod data\\config.ini (changed in the game folder)",
        "  move into the mod data\\extra.cfg (new in the game folder)",
        "  restore data\\config.ini (the file it replaced comes back)"},
       {"data\\config.ini", "data\\extra.cfg"},
       "Balance Tweaks",
       {"data\\config.ini", "data\\extra.cfg"}},
      {"update without update flags",
       [&] {
         Quietly({"activate", "Balance Tweaks"});
       },
       {"update", "Balance Tweaks"},
       0,
       {"Would update \"Balance Tweaks\": no update flags are set, so only its place in the "
        "stacking order changes (it counts as the latest activation)"},
       {},
       "Balance Tweaks",
       {}},
      {"an activation that would stop before its first change",
       [&] { tmp.Write("game/MODS/!BACKUP/data/textures/rock.dds.HD Textures", "stale"); },
       {"activate", "HD Textures"},
       3,
       {"Would activate \"HD Textures\":",
        "  stop at data\\textures\\rock.dds (its backup exists already)",
        "  replace data\\textures\\sky.dds (the game's file is backed up)"},
       {},
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one case's setup and real run cannot leak into the next.
    Reset();
    c.setup();
    // A failed ASSERT in Reset or in setup only returned from that function. This stops the test
    // rather than comparing a half-made state.
    if (HasFatalFailure()) return;
    // Folders and file contents are both taken before the dry run and compared after it, since the
    // dry run must leave both untouched.
    const std::vector<std::string> tree = tmp.Tree("game");
    const std::vector<std::string> snapshot = tmp.Snapshot("game");
    const auto gameBefore = Files("game", true);
    // decltype gives an empty map of the same type when the case has no mod folder to watch.
    const auto modBefore =
        c.mod.empty() ? decltype(gameBefore)() : Files("game/MODS/" + c.mod, false);

    Names dryArgs = c.command;
    // --dry-run goes right after the verb, at index 1.
    dryArgs.insert(dryArgs.begin() + 1, "--dry-run");
    const CliResult dry = Run(dryArgs);
    EXPECT_EQ(dry.code, c.code) << dry.err;
    Names got = Lines(dry.out);
    Names want = c.lines;
    // Both sides are sorted because the lines may come in any order, while duplicate lines still
    // have to match in number.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << dry.out;
    // Whatever the exit code, the last line of standard error must announce that the dry run
    // changed nothing.
    EXPECT_EQ(Lines(dry.err).back(), "korvane-cli: dry run: nothing was changed") << dry.err;
    EXPECT_EQ(tmp.Tree("game"), tree) << "the dry run changed the folders";
    EXPECT_EQ(tmp.Snapshot("game"), snapshot) << "the dry run changed files";

    Names realArgs = c.command;
    // The real run gets --yes in front, which answers the questions the way the dry run's "if the
    // question is answered yes" line assumes.
    realArgs.insert(realArgs.begin(), "--yes");
    const CliResult real = Run(realArgs);
    EXPECT_EQ(real.code, c.code) << real.err;
    // The real run's changes are measured against the state taken before the dry run.
    EXPECT_EQ(Changed(gameBefore, Files("game", true)), c.gameChanged);
    if (!c.mod.empty()) {
      EXPECT_EQ(Changed(modBefore, Files("game/MODS/" + c.mod, false)), c.modChanged);
    }
    // What the lines name is what changed.
    Paths listedGame;
    // Both sets are filled from the dry run's lines, to be compared with what the real run
    // changed.
    Paths listedMod;
    ListedPaths(dry.out, listedGame, listedMod);
    // Exit code 3 means the run stopped before its first change. Its lines then name changes that
    // never happen, so they are not compared with the folders.
    if (c.code != 3) {
      EXPECT_EQ(listedGame, c.gameChanged);
      EXPECT_EQ(listedMod, c.modChanged);
    }
  }
}

// Each command has nothing to do and exits with 0. Standard output stays empty, and standard error
// carries the command's own message followed by the dry-run line.
TEST_F(CliDryRunTest, NothingToDoIsSaidAsTheCommandSaysIt) {
  ASSERT_EQ(Run({"--yes", "-q", "activate", "HD Textures"}).code, 0);
  struct Case {
    Names args;
    std::string err;
  };
  const Case cases[] = {
      {{"activate", "--dry-run", "HD Textures"},
       "korvane-cli: \"HD Textures\" is active already\n"
       "korvane-cli: dry run: nothing was changed\n"},
      {{"deactivate", "--dry-run", "No Intro"},
       "korvane-cli: \"No Intro\" is not active\nkorvane-cli: dry run: nothing was changed\n"},
      {{"update", "--dry-run", "No Intro"},
       "korvane-cli: \"No Intro\" is not active: nothing to update\n"
       "korvane-cli: dry run: nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Runs without --yes, so the dry run alone decides that nothing is done.
    const CliResult result = Run(c.args);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
