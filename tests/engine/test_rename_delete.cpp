// Renaming and deleting a mod folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fixtures/forwarding_os.h"
#include "fixtures/game_fixture.h"
#include "support/os.h"

namespace {

// The native layer, except that no folder can be renamed or created: a move fails
// whichever way it is tried.
class NoMoveOs : public ForwardingOs {
 public:
  // Refusing folder creation as well as renames means a move that falls back to making the
  // destination and copying into it fails too, so no route can move the mod.
  OsError CreateDir(const std::string&) override { return OsError{EACCES}; }
  OsError Rename(const std::string& src, const std::string& dst, bool replace) override {
    // The settings file is replaced through WriteFileAtomic; any other rename is a move.
    (void)src, (void)dst, (void)replace;
    return OsError{EACCES};
  }
  // The copy is refused with sourceFailed left false, so the failure is reported against the
  // destination side rather than the mod folder being read.
  OsError CopyContents(const std::string& s, const std::string& d, bool& sourceFailed) override {
    sourceFailed = false;
    (void)s, (void)d;
    return OsError{EACCES};
  }
};

class RenameDelete : public GameFixture {
 protected:
  // The path is relative to the temporary folder, so this looks only at the mods folder the
  // fixture builds under game/MODS.
  bool ModFolderExists(const std::string& name) const { return tmp.IsDir("game/MODS/" + name); }
};

// Written as the settings file writes itself, so that the text after an operation can be
// compared whole.
const std::string GroupsIni =
    "[ZEPH SETTINGS]\r\nSky Pack=5\r\nFix 1.2=3\r\n\r\n"
    "[ZEPH GROUPS]\r\n"
    "Main=\"Sky Pack\",\"Fix 1.2\"\r\n"
    "Twice=\"Fix 1.2\",\"Sky Pack\",\"Sky Pack\"\r\n"
    "Similar=\"Sky Packs\",\"Big Sky Pack\" , \"sky pack\"\r\n"
    "Empty=\r\n"
    "\r\n"
    "[DEPENDANCIES]\r\nFix 1.2=\"Sky Pack\"\r\n\r\n";

// Checks the whole settings text: the settings key moves to the new name and now follows "Fix
// 1.2", each group has only its first exact mention replaced ("Twice" keeps its second "Sky
// Pack"), names that differ in case or length in "Similar" stay, and [DEPENDANCIES] is not
// touched.
TEST_F(RenameDelete, RenameMovesFolderFlagsAndFirstGroupMention) {
  AddModFile("Sky Pack", "sky.dds", "sky");
  AddModFile("Fix 1.2", "fix.txt", "fix");
  WriteModsIni(GroupsIni);
  ASSERT_EQ(InitHandler(), 2);

  EXPECT_EQ(handler.ModRename("Sky Pack", "Sky Pack 2"), 0);

  EXPECT_EQ(ModsIniText(),
            "[ZEPH SETTINGS]\r\nFix 1.2=3\r\nSky Pack 2=5\r\n\r\n"
            "[ZEPH GROUPS]\r\n"
            "Main=\"Sky Pack 2\",\"Fix 1.2\"\r\n"
            "Twice=\"Fix 1.2\",\"Sky Pack 2\",\"Sky Pack\"\r\n"
            "Similar=\"Sky Packs\",\"Big Sky Pack\" , \"sky pack\"\r\n"
            "Empty=\r\n"
            "\r\n"
            "[DEPENDANCIES]\r\nFix 1.2=\"Sky Pack\"\r\n\r\n");
  EXPECT_FALSE(ModFolderExists("Sky Pack"));
  EXPECT_EQ(ModText("Sky Pack 2", "sky.dds"), "sky");
  // A successful rename asks nothing, logs nothing and leaves ModsList empty.
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(handler.ModsList.empty());

  // The record follows, as a rescan would find it.
  EXPECT_EQ(Mod("Sky Pack 2").Flags, 5u);
  // The same flags after a rescan show they were carried by the rewritten settings file and not
  // only by the record in memory.
  EXPECT_EQ(handler.ScanSource(), 2);
  EXPECT_EQ(Mod("Sky Pack 2").Flags, 5u);
}

// A record with Flags 0 loses its settings key instead of having "New=0" written, so after a
// rescan the new name falls back to Default Flags (3 here).
TEST_F(RenameDelete, RenameDropsFlagsOfZero) {
  AddModFile("Old", "a.txt", "a");
  WriteModsIni("[ZEPH OPTIONS]\r\nDefault Flags=3\r\n\r\n[ZEPH SETTINGS]\r\nOld=0\r\n\r\n");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_EQ(Mod("Old").Flags, 0u);

  EXPECT_EQ(handler.ModRename("Old", "New"), 0);

  // The [ZEPH SETTINGS] header and its blank line stay even when the section is left with no keys.
  EXPECT_EQ(ModsIniText(), "[ZEPH OPTIONS]\r\nDefault Flags=3\r\n\r\n[ZEPH SETTINGS]\r\n\r\n");
  EXPECT_EQ(handler.ScanSource(), 1);
  EXPECT_EQ(Mod("New").Flags, 3u);
}

TEST_F(RenameDelete, RenameRefusalsChangeNothing) {
  AddModFile("Sky Pack", "sky.dds", "sky");
  AddModFile("Fix 1.2", "fix.txt", "fix");
  AddModFile("Busy", "busy.txt", "busy");
  tmp.Write("game/MODS/Taken.txt", "a file, not a mod");
  WriteModsIni(GroupsIni + "[MODS]\r\nBusy=100\r\n\r\n");
  // Taken.txt is a plain file, so only the three folders count as mods.
  ASSERT_EQ(InitHandler(), 3);
  const std::string iniBefore = ModsIniText();
  const auto treeBefore = tmp.Tree("game");

  struct Case {
    const char* from;
    const char* to;
    const char* why;  // a part of the message
  };
  // Name clashes are found without regard to letter case, and a plain file also blocks the name;
  // invalid targets include an empty name, "..", a path, ':', '=', a tab, a trailing blank and a
  // trailing dot; the source must match a mod's name exactly, so "sky pack" is not found.
  const Case cases[] = {
      {"Busy", "Quiet", "Busy is active"},
      {"Sky Pack", "Fix 1.2", "already exists"},
      {"Sky Pack", "sky pack", "already exists"},
      {"Sky Pack", "FIX 1.2", "already exists"},
      {"Sky Pack", "Taken.txt", "already exists"},
      {"Sky Pack", "", "not a valid folder name"},
      {"Sky Pack", "..", "not a valid folder name"},
      {"Sky Pack", "../Escaped", "not a valid folder name"},
      {"Sky Pack", "a:b", "not a valid folder name"},
      {"Sky Pack", "Sky=Pack", "not a valid folder name"},
      {"Sky Pack", "Tab\there", "not a valid folder name"},
      {"Sky Pack", "Trailing ", "not a valid folder name"},
      {"Sky Pack", "Dot.", "not a valid folder name"},
      {"Ghost", "New", "no such mod"},
      {"sky pack", "New", "no such mod"},
  };
  for (const Case& c : cases) {
    prompts.asked.clear();
    EXPECT_LT(handler.ModRename(c.from, c.to), 0) << c.from << " -> " << c.to;
    // Each refusal is told to the user exactly once, and neither the settings nor the game tree
    // may change.
    ASSERT_EQ(prompts.asked.size(), 1u) << c.from << " -> " << c.to;
    EXPECT_NE(prompts.asked[0].find(c.why), std::string::npos) << prompts.asked[0];
    EXPECT_EQ(ModsIniText(), iniBefore) << c.from << " -> " << c.to;
    EXPECT_EQ(tmp.Tree("game"), treeBefore) << c.from << " -> " << c.to;
  }
  // prompts.asked is cleared on each pass, so this looks at the message of the last case only
  // ("sky pack" -> "New").
  EXPECT_EQ(prompts.asked[0].rfind("error: ", 0), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(RenameDelete, FailedMoveLeavesSettingsUntouched) {
  AddModFile("Sky Pack", "sky.dds", "sky");
  AddModFile("Fix 1.2", "fix.txt", "fix");
  WriteModsIni(GroupsIni);
  ASSERT_EQ(InitHandler(), 2);
  const std::string iniBefore = ModsIniText();

  int32_t result = 0;
  {
    // The scope ends before the checks so that they read the real files through the native layer
    // again.
    NoMoveOs noMove;
    ScopedOs scope(noMove);
    result = handler.ModRename("Sky Pack", "Sky Pack 2");
  }

  EXPECT_LT(result, 0);
  EXPECT_EQ(ModsIniText(), iniBefore);
  EXPECT_EQ(ModText("Sky Pack", "sky.dds"), "sky");
  EXPECT_FALSE(ModFolderExists("Sky Pack 2"));
  ASSERT_EQ(prompts.asked.size(), 1u);
  // The message quotes both full folder paths; the closing quote after each name keeps "Sky Pack"
  // from matching inside "Sky Pack 2".
  EXPECT_NE(prompts.asked[0].find(modsDir + "Sky Pack\""), std::string::npos) << prompts.asked[0];
  EXPECT_NE(prompts.asked[0].find(modsDir + "Sky Pack 2\""), std::string::npos) << prompts.asked[0];
  // The record in memory keeps its old name when the move fails.
  EXPECT_EQ(handler.FindMod("Sky Pack 2"), -1);
  EXPECT_GE(handler.FindMod("Sky Pack"), 0);
}

TEST_F(RenameDelete, DeleteLogsEveryFileAndFolder) {
  AddModFile("Old", "a.txt", "a");
  AddModFile("Old", "sub/b.txt", "b");
  AddModFile("Old", "sub/deep/c.txt", "c");
  AddModFile("Old", "documentation/info.jsgme", "about");
  // An empty subfolder still gets its own Dir Delete entry.
  tmp.MakeDir("game/MODS/Old/empty");
  AddModFile("Kept", "k.txt", "k");
  WriteModsIni(
      "[ZEPH SETTINGS]\r\nOld=5\r\nKept=7\r\n\r\n[ZEPH GROUPS]\r\nSet=\"Old\",\"Kept\"\r\n\r\n");
  ASSERT_EQ(InitHandler(), 2);

  EXPECT_EQ(handler.ModDelete("Old"), 0);

  // The mod folder path has no trailing separator, unlike SourceFP.
  const std::string old = modsDir + "Old";
  std::vector<std::string> expected = {
      "File Delete: " + old + Native("/a.txt"),
      "File Delete: " + old + Native("/sub/b.txt"),
      "File Delete: " + old + Native("/sub/deep/c.txt"),
      "File Delete: " + old + Native("/documentation/info.jsgme"),
      "Dir Delete: " + old,
      "Dir Delete: " + old + Native("/sub"),
      "Dir Delete: " + old + Native("/sub/deep"),
      "Dir Delete: " + old + Native("/empty"),
      "Dir Delete: " + old + Native("/documentation"),
  };
  // Both lists are sorted because only the set of entries is checked here; of their order, only
  // the last entry is checked below.
  std::vector<std::string> got = log;
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  // Children are removed before the folder that holds them.
  EXPECT_EQ(log.back(), "Dir Delete: " + old);

  EXPECT_FALSE(ModFolderExists("Old"));
  EXPECT_EQ(ModText("Kept", "k.txt"), "k");
  // Deleting drops the mod's settings key but keeps its mention in the group.
  EXPECT_EQ(ModsIniText(),
            "[ZEPH SETTINGS]\r\nKept=7\r\n\r\n[ZEPH GROUPS]\r\nSet=\"Old\",\"Kept\"\r\n\r\n");
  EXPECT_EQ(handler.FindMod("Old"), -1);
}

TEST_F(RenameDelete, DeleteRefusesAnActiveModOrANameWithoutMod) {
  AddModFile("Busy", "busy.txt", "busy");
  WriteModsIni("[MODS]\r\nBusy=100\r\n\r\n[ZEPH SETTINGS]\r\nBusy=5\r\n\r\n");
  ASSERT_EQ(InitHandler(), 1);
  // A backup folder, with a file whose name ends in the active mod's name, must not be taken for a
  // mod that can be deleted.
  tmp.MakeDir("game/MODS/!BACKUP");
  tmp.Write("game/MODS/!BACKUP/x.txt.Busy", "backup");
  const std::string iniBefore = ModsIniText();
  // Snapshot is compared here, where the rename test uses Tree.
  const auto treeBefore = tmp.Snapshot("game");

  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"Busy", "error: Busy is active: deactivate it before deleting it."},
      {"!BACKUP", "error: Cannot delete \"!BACKUP\": there is no such mod."},
      {"", "error: Cannot delete \"\": there is no such mod."},
      {"..", "error: Cannot delete \"..\": there is no such mod."},
  };
  for (const Case& c : cases) {
    prompts.asked.clear();
    EXPECT_LT(handler.ModDelete(c.name), 0) << c.name;
    // The message must be the only prompt and match in full, with the name quoted even when it is
    // empty.
    EXPECT_EQ(prompts.asked, std::vector<std::string>{c.message});
  }
  EXPECT_EQ(ModsIniText(), iniBefore);
  EXPECT_EQ(tmp.Snapshot("game"), treeBefore);
  EXPECT_TRUE(log.empty());
}

// Creating a mod: what the window and korvane-cli both present, the reason included.
TEST_F(RenameDelete, CreateSaysWhyItMadeNothing) {
  AddModFile("Sky Pack", "sky.dds", "sky");
  tmp.Write("game/MODS/Taken.txt", "a file, not a mod");
  // Taken.txt is a file, so only "Sky Pack" is counted.
  ASSERT_EQ(InitHandler(), 1);
  struct Case {
    const char* name;
    ModCreateResult result;
    const char* why;  // a part of the message
  };
  // The clash is found regardless of letter case, a plain file gives NotAFolder rather than
  // Exists, and a leading dot or a separator gives BadName.
  const Case cases[] = {
      {"sky pack", ModCreateResult::Exists, "already exists"},
      {"Taken.txt", ModCreateResult::NotAFolder, "is a file"},
      {".hidden", ModCreateResult::BadName, "begin with a dot"},
      {"a/b", ModCreateResult::BadName, "Non valid characters"},
  };
  const auto treeBefore = tmp.Tree("game");
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(handler.ModCreate(c.name, why), c.result) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  EXPECT_EQ(tmp.Tree("game"), treeBefore);

  // Only folder creation is refused, so the failure comes from creating the new folder itself.
  class NoNewFolders : public ForwardingOs {
   public:
    OsError CreateDir(const std::string&) override { return OsError{EACCES}; }
  } os;
  {
    const ScopedOs scope(os);
    std::string why;
    EXPECT_EQ(handler.ModCreate("New Mod", why), ModCreateResult::Failed);
    // The reason handed back carries the OS text for EACCES, and the log below records the failed
    // path with the same reason.
    EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
  }
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "FAIL Dir Create: " + (tmp / "game/MODS/New Mod") + " (Permission denied)"),
            log.end());
  std::string why;
  // Once the native layer is back, the same name succeeds, so the failed attempt left nothing that
  // blocks it.
  EXPECT_EQ(handler.ModCreate("New Mod", why), ModCreateResult::Created);
  EXPECT_TRUE(tmp.IsDir("game/MODS/New Mod"));
}

}  // namespace
