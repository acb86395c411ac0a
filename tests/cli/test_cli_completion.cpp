// The bash completion script: commands, options, group subcommands, and mod and group
// names asked of the real korvane-cli on the game folder of the line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "cli_fixture.h"

namespace {

using Words = std::vector<std::string>;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class CliCompletionTest : public CliFixture {
 protected:
  // COMPREPLY for the words of a line whose last word is being completed, the program
  // named by the path of the built korvane-cli, run in folder cwd (the game folder).
  Words Complete(const Words& words, const std::string& cwd = "") {
    const std::string script =
        (std::filesystem::path(KORVANE_DEMO_GAME).parent_path().parent_path() /
         "dist/completion/korvane-cli")
            .string();
    std::string line = "source " + Quoted(script) + "; COMP_WORDS=(" + Quoted(KORVANE_CLI_PATH);
    for (const std::string& word : words) line += " " + Quoted(word);
    line += "); COMP_CWORD=" + std::to_string(words.size()) +
            "; _korvane_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const std::string command = "cd " + Quoted(cwd.empty() ? gameDir : cwd) +
                                " && bash --norc --noprofile -c " + Quoted(line) + " 2>/dev/null";
    Words result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      ADD_FAILURE() << "cannot run bash";
      return result;
    }
    std::string out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    for (const std::string& name : Lines(out)) {
      if (!name.empty()) result.push_back(name);
    }
    std::sort(result.begin(), result.end());
    return result;
  }
};

TEST_F(CliCompletionTest, CommandsOptionsAndNames) {
  ASSERT_EQ(Run({"--yes", "-q", "activate", "HD Textures", "No Intro"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "Evening"}).code, 0);
  ASSERT_EQ(Run({"group", "save", "Early"}).code, 0);
  struct Case {
    Words words;  // the last one is being completed
    Words offered;
  };
  const Case cases[] = {
      {{"act"}, {"activate"}},
      {{"upd"}, {"update", "update-all"}},
      {{"sta"}, {"status"}},
      {{"-q", "con"}, {"conflicts"}},
      {{"help", "de"}, {"deactivate", "deactivate-all", "delete"}},
      // Activation offers the available mods, deactivation and update the active ones.
      {{"activate", ""}, {"Balance Tweaks", "New Sounds Pack", "Sky Overhaul"}},
      {{"activate", "S"}, {"Sky Overhaul"}},
      {{"activate", "'S"}, {"Sky Overhaul"}},
      {{"activate", "\"New S"}, {"New Sounds Pack"}},
      {{"activate", "New\\ S"}, {"New Sounds Pack"}},
      {{"activate", "Sky Overhaul", ""}, {"Balance Tweaks", "New Sounds Pack"}},
      {{"deactivate", ""}, {"HD Textures", "No Intro"}},
      {{"update", "--dry-run", "N"}, {"No Intro"}},
      {{"info", "N"}, {"New Sounds Pack", "No Intro"}},
      {{"conflicts", "HD Textures", ""}, {}},
      {{"delete", ""}, {"Balance Tweaks", "New Sounds Pack", "Sky Overhaul"}},
      {{"group", ""}, {"add", "delete", "list", "load", "save", "show", "unload", "update"}},
      {{"group", "un"}, {"unload"}},
      {{"group", "load", "E"}, {"Early", "Evening"}},
      {{"group", "list", ""}, {}},
      {{"list", "--a"}, {"--active", "--available"}},
      {{"status", "--j"}, {"--json"}},
      {{"activate", "--d"}, {"--dry-run"}},
      {{"--ver"}, {"--version"}},
      {{"--mods", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    Words offered = c.offered;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(Complete(c.words), offered);
  }
}

TEST_F(CliCompletionTest, NamesComeFromTheGameFolderTheLineNames) {
  // Completed from another folder: -C, --game DIR and --game=DIR lead to the game.
  ASSERT_EQ(Run({"--yes", "-q", "activate", "Sky Overhaul"}).code, 0);
  const std::string game = gameDir.substr(0, gameDir.size() - 1);
  const Words active = {"Sky Overhaul"};
  EXPECT_EQ(Complete({"-C", game, "deactivate", ""}, tmp.path()), active);
  EXPECT_EQ(Complete({"--game", game, "deactivate", ""}, tmp.path()), active);
  // bash splits "--game=DIR" at "=" unless bash-completion joins it again.
  EXPECT_EQ(Complete({"--game", "=", game, "deactivate", ""}, tmp.path()), active);
  EXPECT_EQ(Complete({"--game=" + game, "deactivate", ""}, tmp.path()), active);
  // Without a game folder there are no names, and no error on the line.
  EXPECT_EQ(Complete({"deactivate", ""}, tmp.path()), Words{});
  // The value of -C is a folder.
  EXPECT_EQ(Complete({"-C", tmp / "ga"}, tmp.path()), Words{game});
}

}  // namespace
