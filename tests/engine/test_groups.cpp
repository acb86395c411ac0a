// Saving, applying and deleting groups of mods.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/game_fixture.h"

namespace {

class Groups : public GameFixture {
 protected:
  // Mods that each bring their own file, so that activating them asks nothing.
  void AddMods(const std::vector<std::string>& names) {
    // Each mod gets a file named after itself, so no two mods share a path and activation never
    // asks about overriding.
    for (const std::string& name : names) AddModFile(name, name + ".txt", "from " + name);
  }

  // FillLists fills both lists; only the active one is kept.
  std::vector<std::string> ActiveNames() {
    TStringList avail, active;
    handler.FillLists(avail, active);
    return active;
  }

  std::vector<std::string> GroupNames() {
    TStringList groups;
    handler.GroupList(groups);
    return groups;
  }

  // Index of the first log line that starts with prefix and ends with name; -1 if none.
  int LogIndex(const std::string& prefix, const std::string& name) const {
    // The rfind(prefix, 0) == 0 test is a starts-with check. The size test keeps compare from
    // reaching before the line's start when the name is longer than the line. For example,
    // "Deactivating: Other" matches prefix "Deactivating: " and name "Other".
    for (size_t i = 0; i < log.size(); ++i) {
      const std::string& line = log[i];
      if (line.rfind(prefix, 0) == 0 && line.size() >= name.size() &&
          line.compare(line.size() - name.size(), name.size(), name) == 0) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
};

// The [MODS] values order the activations: Beta (100), Gamma (200), Alpha (300) is the order
// stored. Idle has no entry, so it is not active and not saved. The new section is appended after
// a blank line.
TEST_F(Groups, SaveStoresActiveModsInActivationOrder) {
  AddMods({"Alpha", "Beta", "Gamma", "Idle"});
  WriteModsIni("[MODS]\r\nAlpha=300\r\nBeta=100\r\nGamma=200\r\n");
  ASSERT_EQ(InitHandler(), 4);

  handler.GroupSave("Set");

  EXPECT_EQ(ModsIniText(),
            "[MODS]\r\nAlpha=300\r\nBeta=100\r\nGamma=200\r\n\r\n"
            "[ZEPH GROUPS]\r\nSet=\"Beta\",\"Gamma\",\"Alpha\"\r\n\r\n");
  EXPECT_TRUE(handler.ModsList.empty());
}

// Saving an empty selection removes the key without asking and leaves the other groups.
TEST_F(Groups, SaveWithNoActiveModDeletesTheGroup) {
  AddMods({"Alpha"});
  WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Alpha\"\r\nOther=\"Alpha\"\r\n");
  ASSERT_EQ(InitHandler(), 1);

  handler.GroupSave("Set");

  EXPECT_EQ(GroupNames(), std::vector<std::string>{"Other"});
  EXPECT_TRUE(prompts.asked.empty());
}

// A group name with "=" is stored with "-" in its place, so "a=b" and "a-b" are one key. Saving
// the second spelling overwrites the first instead of adding a key.
TEST_F(Groups, EqualsSignAndDashNameTheSameGroup) {
  AddMods({"Alpha"});
  WriteModsIni("[MODS]\r\nAlpha=100\r\n");
  ASSERT_EQ(InitHandler(), 1);

  handler.GroupSave("a=b");
  EXPECT_EQ(GroupNames(), std::vector<std::string>{"a-b"});
  handler.GroupSave("a-b");
  EXPECT_EQ(GroupNames(), std::vector<std::string>{"a-b"});

  // Loading by the other spelling finds the stored members (here a missing one).
  WriteModsIni("[ZEPH GROUPS]\r\nx-y=\"Ghost\"\r\n");
  // The prompt names Ghost, which proves "x=y" found the members stored under x-y. The result is
  // -1.
  EXPECT_EQ(handler.GroupLoad("x=y", false), -1);
  EXPECT_EQ(prompts.asked,
            std::vector<std::string>{"warning: Warning: Missing mod: Ghost\" Continue?"});

  handler.GroupDelete("x=y");
  EXPECT_TRUE(GroupNames().empty());
}

// Keys come back in file order with their own letter case, not sorted. A key with an empty value
// is still listed, and keys of other sections are not.
TEST_F(Groups, ListGivesKeysInFileOrder) {
  WriteModsIni(
      "[ZEPH GROUPS]\r\nZed=\"A\"\r\nalpha=\"B\"\r\nMid=\r\n[ZEPH OPTIONS]\r\nLast Group=Zed\r\n");
  ASSERT_EQ(InitHandler(), 0);
  EXPECT_EQ(GroupNames(), (std::vector<std::string>{"Zed", "alpha", "Mid"}));
}

// Missing members are asked about from the last in the list to the first. The second answer, a
// cancel, makes all three operations return -1. The settings file, the game folder, the log and
// the active list must all stay as they were, so every check runs before any change.
TEST_F(Groups, MissingMembersAreAskedLastFirstAndCancelChangesNothing) {
  AddMods({"Alpha", "Beta"});
  WriteModsIni(
      "[MODS]\r\nAlpha=100\r\n\r\n[ZEPH GROUPS]\r\nSet=\"Ghost 1\",\"Beta\",\"Ghost 2\"\r\n");
  ASSERT_EQ(InitHandler(), 2);
  const std::string iniBefore = ModsIniText();
  const auto gameBefore = tmp.Snapshot("game");

  struct Run {
    const char* label;
    bool remove;
    bool update;
  };
  for (const Run& run :
       {Run{"replace", true, false}, Run{"add", false, false}, Run{"update", false, true}}) {
    prompts.asked.clear();
    prompts.confirms = {true, false};  // OK for Ghost 2, Cancel at Ghost 1
    const int32_t result =
        run.update ? handler.GroupUpdate("Set") : handler.GroupLoad("Set", run.remove);
    EXPECT_EQ(result, -1) << run.label;
    EXPECT_EQ(prompts.asked,
              (std::vector<std::string>{"warning: Warning: Missing mod: Ghost 2\" Continue?",
                                        "warning: Warning: Missing mod: Ghost 1\" Continue?"}))
        << run.label;
    EXPECT_EQ(ModsIniText(), iniBefore) << run.label;
    EXPECT_EQ(tmp.Snapshot("game"), gameBefore) << run.label;
    EXPECT_TRUE(log.empty()) << run.label;
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{"Alpha"}) << run.label;
  }
}

// An empty group and a group that does not exist are treated alike: load, unload and update return
// 0 without asking, logging or changing anything.
TEST_F(Groups, EmptyOrAbsentGroupDoesNothing) {
  AddMods({"Alpha"});
  WriteModsIni("[MODS]\r\nAlpha=100\r\n\r\n[ZEPH GROUPS]\r\nEmpty=\r\n");
  ASSERT_EQ(InitHandler(), 1);
  for (const char* name : {"Empty", "Absent"}) {
    EXPECT_EQ(handler.GroupLoad(name, true), 0) << name;
    EXPECT_EQ(handler.GroupUnLoad(name), 0) << name;
    EXPECT_EQ(handler.GroupUpdate(name), 0) << name;
  }
  EXPECT_EQ(ActiveNames(), std::vector<std::string>{"Alpha"});
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(prompts.asked.empty());
}

// --- with real activation and deactivation -------------------------------------------

TEST_F(Groups, ReplaceRestoresTheSavedStackingOrder) {
  // Activation order Gamma, Alpha, Beta is what the group saves. Other is then activated alone, so
  // that loading the group in replace mode has something to deactivate first.
  AddMods({"Alpha", "Beta", "Gamma", "Other"});
  ASSERT_EQ(InitHandler(), 4);
  for (const char* name : {"Gamma", "Alpha", "Beta"}) ASSERT_GE(handler.ModInstall(name), 0);
  handler.GroupSave("Set");
  EXPECT_NE(ModsIniText().find("Set=\"Gamma\",\"Alpha\",\"Beta\"\r\n"), std::string::npos);

  handler.ModRemoveAll();
  ASSERT_GE(handler.ModInstall("Other"), 0);
  ASSERT_TRUE(GameHas("Other.txt"));
  // Cleared so that LogIndex sees only the lines written by the group load.
  log.clear();

  EXPECT_EQ(handler.GroupLoad("Set", true), 0);

  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  EXPECT_LT(Mod("Gamma").Status, Mod("Alpha").Status);
  EXPECT_LT(Mod("Alpha").Status, Mod("Beta").Status);
  EXPECT_FALSE(Mod("Other").Active());
  EXPECT_FALSE(GameHas("Other.txt"));
  EXPECT_EQ(GameText("Alpha.txt"), "from Alpha");
  // The others went before the group came.
  EXPECT_LT(LogIndex("Deactivating: ", "Other"), LogIndex("Activating: ", "Gamma"));
  EXPECT_TRUE(handler.ModsList.empty());
}

// In add mode, Alpha is already active, so it keeps its stamp and install log and its second entry
// in the group is ignored. Other stays active, and only Beta is activated, after the others.
TEST_F(Groups, AddSkipsMembersThatAreActive) {
  AddMods({"Alpha", "Beta", "Other"});
  WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Alpha\",\"Beta\",\"Alpha\"\r\n");
  ASSERT_EQ(InitHandler(), 3);
  ASSERT_GE(handler.ModInstall("Alpha"), 0);
  ASSERT_GE(handler.ModInstall("Other"), 0);
  const uint32_t alphaStamp = Mod("Alpha").Status;
  const std::string alphaLog = InstallLogText("Alpha");
  log.clear();

  EXPECT_EQ(handler.GroupLoad("Set", false), 0);

  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Alpha", "Other", "Beta"}));
  EXPECT_EQ(Mod("Alpha").Status, alphaStamp);
  EXPECT_EQ(InstallLogText("Alpha"), alphaLog);
  EXPECT_EQ(LogIndex("Activating: ", "Alpha"), -1);
  EXPECT_EQ(LogIndex("Deactivating: ", "Other"), -1);
  EXPECT_NE(LogIndex("Activating: ", "Beta"), -1);
}

// Both prompts are accepted, so the load goes on with no member to activate. Replace mode still
// deactivates Alpha, and the group's entry stays in the settings file.
TEST_F(Groups, ReplaceWithEveryMemberMissingOnlyDeactivates) {
  AddMods({"Alpha"});
  WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Ghost\",\"alpha\"\r\n");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_GE(handler.ModInstall("Alpha"), 0);
  prompts.confirms = {true, true};

  EXPECT_EQ(handler.GroupLoad("Set", true), 0);

  // "alpha" is not the mod Alpha: names are matched exactly.
  EXPECT_EQ(prompts.asked,
            (std::vector<std::string>{"warning: Warning: Missing mod: alpha\" Continue?",
                                      "warning: Warning: Missing mod: Ghost\" Continue?"}));
  EXPECT_TRUE(ActiveNames().empty());
  EXPECT_FALSE(GameHas("Alpha.txt"));
  EXPECT_NE(ModsIniText().find("Set=\"Ghost\",\"alpha\"\r\n"), std::string::npos);
}

// The group is unloaded newest first: Ghost is passed without a prompt, and Gamma is refused
// because Extra overrides its file. Beta goes before Alpha, so shared.txt comes back to the game's
// own text.
TEST_F(Groups, UnloadGoesNewestFirstAndPastARefusedMember) {
  // Beta overrides Alpha's file, Extra (outside the group) overrides Gamma's.
  AddGameFile("shared.txt", "game original");
  AddModFile("Alpha", "shared.txt", "alpha");
  AddModFile("Beta", "shared.txt", "beta");
  AddModFile("Gamma", "g.txt", "gamma");
  AddModFile("Extra", "g.txt", "extra");
  WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Alpha\",\"Beta\",\"Gamma\",\"Ghost\"\r\n");
  ASSERT_EQ(InitHandler(), 4);
  // The two answers accept Beta over Alpha on shared.txt and Extra over Gamma on g.txt.
  prompts.confirms = {true, true};  // accept both overrides
  for (const char* name : {"Alpha", "Beta", "Gamma", "Extra"}) {
    ASSERT_GE(handler.ModInstall(name), 0);
  }
  ASSERT_EQ(GameText("shared.txt"), "beta");
  prompts.asked.clear();
  log.clear();

  EXPECT_EQ(handler.GroupUnLoad("Set"), 0);

  // Gamma is held by Extra and refused; Beta goes before Alpha, so Alpha may go too.
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Gamma", "Extra"}));
  EXPECT_EQ(GameText("shared.txt"), "game original");
  EXPECT_EQ(GameText("g.txt"), "extra");
  EXPECT_LT(LogIndex("Deactivating: ", "Beta"), LogIndex("Deactivating: ", "Alpha"));
  ASSERT_EQ(prompts.asked.size(), 1u);  // Gamma's refusal; Ghost is skipped silently
  EXPECT_EQ(prompts.asked[0].rfind("error: ", 0), 0u);
  EXPECT_TRUE(handler.ModsList.empty());
}

// Update gives the active members new stamps in group order, Gamma then Alpha. Beta is outside the
// group and keeps its older stamp, so it now comes first. Idle is in the group but not active, and
// update does not activate it.
TEST_F(Groups, UpdateRestampsActiveMembersInGroupOrder) {
  AddMods({"Alpha", "Beta", "Gamma", "Idle"});
  WriteModsIni("[ZEPH GROUPS]\r\nSet=\"Gamma\",\"Idle\",\"Alpha\"\r\n");
  ASSERT_EQ(InitHandler(), 4);
  for (const char* name : {"Alpha", "Beta", "Gamma"}) ASSERT_GE(handler.ModInstall(name), 0);

  EXPECT_EQ(handler.GroupUpdate("Set"), 0);

  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Beta", "Gamma", "Alpha"}));
  EXPECT_FALSE(Mod("Idle").Active());
}

}  // namespace
