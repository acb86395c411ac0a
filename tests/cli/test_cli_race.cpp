// Two korvane-cli processes on one game folder at once: they take turns, so neither loses
// the other's settings or files; a program that cannot have the lock in time says so.
#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <set>
#include <string>

#include "cli_fixture.h"
#include "support/ini_file.h"
#include "support/os.h"

namespace {

using CliRace = CliFixture;

TEST_F(CliRace, TwoActivationsAtOnceTakeTurns) {
  ASSERT_EQ(Run({"list"}).code, 0);  // the first run writes the game's settings file
  const auto before = GameState();
  for (int round = 0; round < 5; ++round) {
    // Both mods replace the same game files; started together, they race for them.
    std::map<std::string, FILE*> running;
    for (const char* mod : {"HD Textures", "Sky Overhaul"}) {
      const std::string command = ShellQuote(KORVANE_CLI_PATH) + " --game " +
                                  ShellQuote(gameDir) + " --yes --quiet activate " +
                                  ShellQuote(mod) + " " + NullInput + " 2>&1";
      running[mod] = OpenPipe(command);
      ASSERT_NE(running[mod], nullptr);
    }
    for (auto& [mod, pipe] : running) {
      char buffer[4096];
      std::string output;
      size_t got;
      while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
      EXPECT_EQ(ClosePipe(pipe), 0) << mod << ": " << output;
    }

    // Both are active, each with a stamp of its own.
    const std::vector<std::string> active = ActiveMods();
    EXPECT_EQ(std::set<std::string>(active.begin(), active.end()),
              (std::set<std::string>{"HD Textures", "Sky Overhaul"}))
        << "round " << round;
    const std::string ini = ModsIni();
    TIniFile settings(modsDir + "JSGME.INI");
    EXPECT_NE(settings.ReadInteger("MODS", "HD Textures", -1),
              settings.ReadInteger("MODS", "Sky Overhaul", -1))
        << ini;
    settings.Release();

    const CliResult all = Run({"--yes", "deactivate-all"});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(GameState(), before) << "round " << round;
    if (HasFailure()) return;
  }
}

TEST_F(CliRace, AProgramThatCannotHaveTheLockSaysWhoHasIt) {
  intptr_t handle = -1;
  ASSERT_TRUE(Os().TryLockFile(modsDir + "korvane.lock", handle).ok());
  const CliResult result = RunProgram({"list"});
  Os().UnlockFile(handle);
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(Contains(result.err, "Another Korvane is changing the mods in")) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(RunProgram({"list"}).code, 0);
}

}  // namespace
