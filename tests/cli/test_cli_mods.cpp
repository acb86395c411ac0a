// Commands on single mods and on all mods, run in-process on a copy of the demo game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/cli_app.h"
#include "cli_fixture.h"
#include "fixtures/forwarding_os.h"

namespace {

// Uses the shared fixture unchanged; the tests run on the demo game copy that CliFixture provides.
class CliModsTest : public CliFixture {};

// "Available Mods" sorts ignoring letter case. Byte order would put "HD Textures" and "Zed" before
// "alpha", but here "alpha" comes first and "Zed" last. "Activated Mods" keeps activation order,
// so "No Intro" stays before "Balance Tweaks".
TEST_F(CliModsTest, ListSortsAvailableIgnoringCaseAndActiveByActivation) {
  // Empty folders of mixed case count as available mods.
  tmp.MakeDir("game/MODS/alpha");
  tmp.MakeDir("game/MODS/Zed");
  tmp.MakeDir("game/MODS/beta");
  ASSERT_EQ(Run({"activate", "No Intro", "Balance Tweaks"}).code, 0);

  CliResult all = Run({"list"});
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.out,
            "Available Mods\n"
            "  alpha\n"
            "  beta\n"
            "  HD Textures\n"
            "  New Sounds Pack\n"
            "  Sky Overhaul\n"
            "  Zed\n"
            "Activated Mods\n"
            "  No Intro\n"
            "  Balance Tweaks\n");
  // The single-list flags print bare names with no heading or indent.
  EXPECT_EQ(Run({"list", "--available"}).out,
            "alpha\nbeta\nHD Textures\nNew Sounds Pack\nSky Overhaul\nZed\n");
  EXPECT_EQ(Run({"list", "--active"}).out, "No Intro\nBalance Tweaks\n");
}

// The order of activation follows the numbers stored in JSGME.INI. A later activation gets a stamp
// above every earlier one even when the earlier stamp lies ahead of the clock: 2000000000 is
// followed by 2000000001.
TEST_F(CliModsTest, EachRunStacksItsModAboveTheEarlierOnes) {
  ASSERT_EQ(Run({"activate", "No Intro"}).code, 0);
  // A stamp ahead of the clock, as a run a moment ago within the same second leaves it
  // for the next run: the next activation must still come after it.
  const std::string ahead =
      std::regex_replace(ModsIni(), std::regex("No Intro=[0-9]+"), "No Intro=2000000000");
  // Proves the pattern matched; otherwise the test below would check nothing.
  ASSERT_NE(ahead, ModsIni());
  tmp.Write("game/MODS/JSGME.INI", ahead);

  ASSERT_EQ(Run({"activate", "Balance Tweaks"}).code, 0);
  EXPECT_EQ(ActiveMods(), (std::vector<std::string>{"No Intro", "Balance Tweaks"}));
  EXPECT_TRUE(Contains(ModsIni(), "Balance Tweaks=2000000001")) << ModsIni();
}

// The description is printed with CR LF turned into LF. A mod without a description prints nothing
// and still exits 0.
TEST_F(CliModsTest, InfoPrintsTheDescriptionWithPlainLineEnds) {
  CliResult hd = Run({"info", "HD Textures"});
  EXPECT_EQ(hd.code, 0);
  EXPECT_EQ(hd.out,
            "Sharper rock and sky textures.\n"
            "Replaces data\\textures\\rock.dds and sky.dds.\n"
            "Conflicts with Sky Overhaul on the sky.\n");
  CliResult none = Run({"info", "Balance Tweaks"});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out, "");
}

// Leading and trailing blanks are trimmed from the name. The log line names the full path; modsDir
// ends in a separator, so "My Mod" is appended directly.
TEST_F(CliModsTest, CreateMakesOneTrimmedFolderAndLogsIt) {
  CliResult made = Run({"create", "  My Mod  "});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out, "Dir Create: " + modsDir + "My Mod\n");
  EXPECT_TRUE(tmp.IsDir("game/MODS/My Mod"));
  EXPECT_TRUE(Contains(Run({"list", "--available"}).out, "My Mod\n"));

  // An existing folder, in any letter case, is left alone; the script that asked for a
  // new mod learns that it got none.
  for (const char* name : {"My Mod", "hd textures"}) {
    SCOPED_TRACE(name);
    // A tree snapshot proves that the refused create makes no folder.
    const std::vector<std::string> before = tmp.Tree("game");
    CliResult again = Run({"create", name});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.out, "");
    EXPECT_TRUE(Contains(again.err, "already exists"));
    EXPECT_EQ(tmp.Tree("game"), before);
  }
}

// A file error reaches the user with the system's reason, never as success.
TEST_F(CliModsTest, CreateNamesTheReasonItFailed) {
  // The first run makes the engine's records with the real file system, so only the create below
  // meets the failing CreateDir.
  Run({"list"});
  class NoNewFolders : public ForwardingOs {
   public:
    // Every folder creation fails with EACCES; the remaining calls are left to ForwardingOs.
    OsError CreateDir(const std::string&) override { return OsError{EACCES}; }
  } os;
  const ScopedOs scope(os);
  CliResult made = Run({"create", "My Mod"});
  // Exit 3 is the status for a file error, the same as the failed JSGME.INI write further down.
  EXPECT_EQ(made.code, 3);
  EXPECT_TRUE(Contains(made.err, "Cannot create the folder \"" + modsDir + "My Mod\": "
                                 "Permission denied.")) << made.err;
  // The log line on the output stream is marked FAIL and carries the system's reason.
  EXPECT_EQ(made.out, "FAIL Dir Create: " + modsDir + "My Mod (Permission denied)\n");
}

// Activating three mods and deactivating them newest first must give back the exact game tree
// taken before.
TEST_F(CliModsTest, ActivateThenDeactivateRestoresTheGameFolder) {
  Run({"list"});
  const std::vector<std::string> before = GameState();
  CliResult on = Run({"activate", "HD Textures", "New Sounds Pack", "No Intro"});
  ASSERT_EQ(on.code, 0) << on.err;
  EXPECT_FALSE(on.out.empty());
  // An activated mod's file replaces the game's file with identical content.
  EXPECT_EQ(tmp.Read("game/data/textures/rock.dds"),
            tmp.Read("game/MODS/HD Textures/data/textures/rock.dds"));
  EXPECT_TRUE(tmp.Exists("game/data/sounds/ambient/rain.wav"));
  EXPECT_EQ(ActiveMods(), (std::vector<std::string>{"HD Textures", "New Sounds Pack", "No Intro"}));

  CliResult off = Run({"deactivate", "No Intro", "New Sounds Pack", "HD Textures"});
  EXPECT_EQ(off.code, 0) << off.err;
  EXPECT_EQ(GameState(), before);
  EXPECT_TRUE(ActiveMods().empty());
}

// Under --no the refused conflict prints the conflict lines once, with the question and the echoed
// "n", then the outcome, and exits 1.
TEST_F(CliModsTest, DeclinedConflictListsTheFilesOnceAndExits1) {
  ASSERT_EQ(Run({"activate", "HD Textures"}).code, 0);
  const std::vector<std::string> before = GameState();
  // The path is built with the tmp helper's / operator, and the file is later read back as
  // "run.log".
  const std::string logFile = tmp / "run.log";

  CliResult refused = Run({"--no", "--log-file", logFile, "activate", "Sky Overhaul"});
  EXPECT_EQ(refused.code, 1);
  // The conflict lines, the question in the terminal's words, the outcome.
  EXPECT_EQ(refused.err,
            "Conflict: HD Textures\\data\\textures\\sky.dds\n"
            "Activate \"Sky Overhaul\" anyway? It overrides 1 file of active mods. [y/N] n\n"
            "korvane-cli: \"Sky Overhaul\" was not activated\n");
  EXPECT_FALSE(Contains(refused.out, "Conflict")) << "listed once, with the question";
  // The log file keeps the heading and the lines, as the window's log does.
  const std::string logged = tmp.Read("run.log");
  // The log file keeps each line after a ", " stamp separator with CR LF ends, including the
  // "Conflicts:" heading that the terminal does not show.
  EXPECT_TRUE(Contains(logged, ", Conflicts:\r\n")) << logged;
  EXPECT_TRUE(Contains(logged, ", Conflict: HD Textures\\data\\textures\\sky.dds\r\n")) << logged;
  EXPECT_EQ(GameState(), before);
  EXPECT_EQ(ActiveMods(), std::vector<std::string>{"HD Textures"});

  // With no terminal and no --yes the answer is still no, and -q keeps the output stream empty.
  CliResult quiet = Run({"-q", "activate", "Sky Overhaul"});
  EXPECT_EQ(quiet.code, 1);
  EXPECT_EQ(quiet.out, "");
}

TEST_F(CliModsTest, TerminalAnswerAcceptsTheConflictAndTheStackingRuleHolds) {
  ASSERT_EQ(Run({"activate", "HD Textures"}).code, 0);
  // Kept to check that removing "Sky Overhaul" brings back the sky texture of "HD Textures".
  const std::string hdSky = tmp.Read("game/data/textures/sky.dds");

  // Any case of "yes" from a terminal accepts; the file then comes from "Sky Overhaul".
  CliResult accepted = Run({"activate", "Sky Overhaul"}, "yes\n", /*terminal=*/true);
  EXPECT_EQ(accepted.code, 0) << accepted.err;
  EXPECT_TRUE(Contains(accepted.err, " [y/N] "));
  EXPECT_FALSE(Contains(accepted.out, "Conflicts:"));
  EXPECT_EQ(tmp.Read("game/data/textures/sky.dds"),
            tmp.Read("game/MODS/Sky Overhaul/data/textures/sky.dds"));

  // HD Textures lies under Sky Overhaul now: it may not go first.
  CliResult stacked = Run({"deactivate", "HD Textures"});
  // The mod underneath cannot be deactivated first: exit 1, and the active list is untouched.
  EXPECT_EQ(stacked.code, 1);
  EXPECT_TRUE(Contains(stacked.err, "Can not be removed before")) << stacked.err;
  EXPECT_EQ(ActiveMods(), (std::vector<std::string>{"HD Textures", "Sky Overhaul"}));

  CliResult inOrder = Run({"deactivate", "Sky Overhaul"});
  EXPECT_EQ(inOrder.code, 0) << inOrder.err;
  EXPECT_EQ(tmp.Read("game/data/textures/sky.dds"), hdSky);
}

// An empty terminal answer declines deactivate-all with exit 1 and only the prompt printed. --yes
// then removes everything and restores the game tree.
TEST_F(CliModsTest, DeactivateAllAsksFirst) {
  Run({"list"});
  const std::vector<std::string> before = GameState();
  ASSERT_EQ(Run({"activate", "Balance Tweaks", "HD Textures"}).code, 0);

  CliResult declined = Run({"deactivate-all"}, "\n", /*terminal=*/true);
  EXPECT_EQ(declined.code, 1);
  EXPECT_EQ(declined.err, "Deactivate ALL Mods? [y/N] ");
  EXPECT_EQ(declined.out, "");
  EXPECT_EQ(ActiveMods().size(), 2u);

  CliResult done = Run({"--yes", "deactivate-all"});
  EXPECT_EQ(done.code, 0) << done.err;
  EXPECT_TRUE(ActiveMods().empty());
  EXPECT_EQ(GameState(), before);
}

// Flags show as decimal and hex. "0x22" is 0x20 | 0x02 = 34, stored as "Balance Tweaks=34".
TEST_F(CliModsTest, OptionsPrintAndStoreTheUpdateFlags) {
  CliResult shown = Run({"options", "Balance Tweaks"});
  EXPECT_EQ(shown.code, 0);
  EXPECT_EQ(Lines(shown.out).front(), "Update flags of \"Balance Tweaks\": 0 (0x00), the default");

  CliResult set = Run({"options", "Balance Tweaks", "0x22"});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_TRUE(Contains(ModsIni(), "Balance Tweaks=34")) << ModsIni();
  std::vector<std::string> lines = Lines(Run({"options", "Balance Tweaks"}).out);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Update flags of \"Balance Tweaks\": 34 (0x22)");
  EXPECT_EQ(lines[1], "  [ ] 0x01 Update Newer Files");
  EXPECT_EQ(lines[2], "  [x] 0x02 Update Changed Files");
  EXPECT_EQ(lines[6], "  [x] 0x20 Add All Files");

  // Back to the default: the stored key goes.
  EXPECT_EQ(Run({"options", "Balance Tweaks", "0"}).code, 0);
  EXPECT_FALSE(Contains(ModsIni(), "Balance Tweaks=")) << ModsIni();
}

// With flag 2 set, an edit to the game's copy of a mod file is carried back into the mod folder by
// update and by update-all.
TEST_F(CliModsTest, UpdateCarriesGameChangesBackIntoTheMod) {
  ASSERT_EQ(Run({"options", "Balance Tweaks", "2"}).code, 0);  // Update Changed Files
  ASSERT_EQ(Run({"activate", "Balance Tweaks"}).code, 0);
  tmp.Write("game/data/config.ini", "[Game]\r\nDifficulty=Insane\r\n");

  // Updating an inactive mod is a no-op: exit 0, with a message on the error stream.
  CliResult inactive = Run({"update", "HD Textures"});
  EXPECT_EQ(inactive.code, 0);
  EXPECT_TRUE(Contains(inactive.err, "\"HD Textures\" is not active"));

  CliResult updated = Run({"update", "Balance Tweaks"});
  EXPECT_EQ(updated.code, 0) << updated.err;
  EXPECT_EQ(tmp.Read("game/MODS/Balance Tweaks/data/config.ini"),
            "[Game]\r\nDifficulty=Insane\r\n");

  tmp.Write("game/data/config.ini", "[Game]\r\nDifficulty=Easy\r\n");
  EXPECT_EQ(Run({"update-all"}).code, 0);
  EXPECT_EQ(tmp.Read("game/MODS/Balance Tweaks/data/config.ini"), "[Game]\r\nDifficulty=Easy\r\n");
}

// -q empties the output stream, yet the log file still receives the lines, each as "<stamp>,
// <line>" with CR LF.
TEST_F(CliModsTest, QuietLeavesOutLogLinesAndTheLogFileGetsThemStamped) {
  const std::string logFile = tmp / "run.log";
  CliResult loud = Run({"--log-file", logFile, "activate", "HD Textures"});
  ASSERT_EQ(loud.code, 0);
  CliResult quiet = Run({"-q", "--log-file", logFile, "deactivate", "HD Textures"});
  ASSERT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.out, "");

  std::vector<std::string> printed = Lines(loud.out);
  std::vector<std::string> logged = Lines(tmp.Read("run.log"));
  // The log holds more lines than were printed, because the -q run's lines are written to the file
  // too.
  ASSERT_GT(logged.size(), printed.size());
  for (size_t i = 0; i < printed.size(); ++i) {
    // "<local date and time>, <line>", CR LF line ends.
    const std::string& line = logged[i];
    size_t comma = line.find(", ");
    ASSERT_NE(comma, std::string::npos) << line;
    // Lines splits on LF only, so each logged line keeps its CR.
    EXPECT_EQ(line.substr(comma + 2), printed[i] + "\r");
  }
}

// --quiet leaves out the log lines, but a log file that cannot be written is still said.
TEST_F(CliModsTest, QuietStillSaysTheLogFileWasNotWritten) {
  const std::string logFile = tmp / "missing/run.log";
  for (const bool quiet : {false, true}) {
    std::vector<std::string> args = {"--log-file", logFile, "activate", "HD Textures"};
    if (quiet) args.insert(args.begin(), "-q");
    CliResult result = Run(args);
    ASSERT_EQ(result.code, 0) << result.err;
    const std::string said = result.out + result.err;
    EXPECT_NE(said.find("Log file not written: " + logFile + ": No such file or directory"),
              std::string::npos)
        << "quiet " << quiet << ": " << said;
    if (quiet) {
      EXPECT_EQ(result.out, "");
    }
    // Resets the active list for the next pass.
    Run({"-q", "deactivate", "HD Textures"});
  }
}

// With no mods folder, --mods NAME creates the trimmed folder. The name is stored in the game's
// JSGME.INI only in the cases marked, and a later run without the option finds the folder again.
TEST_F(CliModsTest, MissingModsFolderIsMadeWithModsOption) {
  std::filesystem::remove_all(tmp / "game/MODS");
  struct Case {
    std::string name;
    std::string gameIni;  // the game's settings file before the run
    std::string folder;
    bool stored;  // the name is written to the game's settings file
  };
  const Case cases[] = {
      {"mods", "", "mods", false},
      {"  My Mods ", "", "My Mods", true},
      // The game's settings name a folder that is gone: the default name must be stored,
      // or it would never be found.
      {"MODS", "[MODS FOLDER]\r\nName=Gone\r\n", "MODS", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no mods folder and no game settings file.
    std::filesystem::remove_all(tmp / "game/mods");
    std::filesystem::remove_all(tmp / "game/My Mods");
    std::filesystem::remove(tmp / "game/JSGME.INI");
    if (!c.gameIni.empty()) tmp.Write("game/JSGME.INI", c.gameIni);
    CliResult result = Run({"--mods", c.name, "list"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Available Mods\nActivated Mods\n");
    EXPECT_TRUE(tmp.IsDir("game/" + c.folder));
    EXPECT_EQ(Contains(tmp.Read("game/JSGME.INI"), "Name=" + c.folder), c.stored)
        << tmp.Read("game/JSGME.INI");
    // Found again without the option.
    EXPECT_EQ(Run({"list"}).code, 0);
  }
  // With the folder present the option is not needed and makes nothing.
  EXPECT_EQ(Run({"--mods", "Other", "list"}).code, 0);
  EXPECT_FALSE(tmp.Exists("game/Other"));
}

// The mods settings file cannot be written.
class ModsIniWriteFails : public ForwardingOs {
 public:
  // Fails only the write whose path ends with the native form of MODS/JSGME.INI; every other write
  // is passed on.
  OsError WriteFileAtomic(const std::string& path, const std::string& data) override {
    const std::string name = Native("MODS/JSGME.INI");
    // The size check comes first because compare throws when its start position lies past the end
    // of the path.
    if (path.size() >= name.size() &&
        path.compare(path.size() - name.size(), name.size(), name) == 0) {
      return OsError{28};  // ENOSPC
    }
    return ForwardingOs::WriteFileAtomic(path, data);
  }
};

// A failed settings write gives exit 3 and a prefixed message that names the mods folder's
// JSGME.INI.
TEST_F(CliModsTest, FileErrorEndsWithExit3NamingTheFile) {
  ModsIniWriteFails failing;
  ScopedOs scope(failing);
  CliResult result = Run({"options", "HD Textures", "5"});
  EXPECT_EQ(result.code, 3);
  EXPECT_TRUE(Contains(result.err, "korvane-cli: ")) << result.err;
  EXPECT_TRUE(Contains(result.err, modsDir + "JSGME.INI")) << result.err;
}

}  // namespace
