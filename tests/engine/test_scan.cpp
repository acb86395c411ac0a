// The scan of the mods folder, the activation order and the mod lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/listing.h"
#include "fixtures/game_fixture.h"

namespace {

class ScanTest : public GameFixture {
 protected:
  // Every mod gets the same one file, whose text is the mod's name.
  void AddMod(const std::string& name) { AddModFile(name, "data/file.txt", name); }
  // FillLists always fills both lists; each helper keeps one of them.
  std::vector<std::string> Avail() {
    TStringList avail, active;
    handler.FillLists(avail, active);
    return avail;
  }
  std::vector<std::string> Active() {
    TStringList avail, active;
    handler.FillLists(avail, active);
    return active;
  }
};

// Only the name and the status are set; other fields keep ModsRec's defaults.
ModsRec Rec(const std::string& name, uint32_t status) {
  ModsRec rec;
  rec.Name = name;
  rec.Status = status;
  return rec;
}

TEST_F(ScanTest, StampsFlagsAndOddNames) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows cannot make a folder whose name holds a control character or ends "
                  "in a blank";
#endif
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Eps", "A=B", "Inactive Two"}) {
    AddMod(name);
  }
  AddMod("bad\x02name");
  // Names the settings file cannot hold as keys: a comment mark, blanks at the ends.
  for (const char* name : {";semi", " lead", "trail "}) AddMod(name);
  // The expected active order is by rising stamp: Alpha (5), Eps (1600000000), A=B (1650000000),
  // Gamma (1700000000); Beta's flags are read as hex 0x14 and every mod without a key gets Default
  // Flags 3.
  WriteModsIni(
      "[MODS]\r\n"
      "alpha=5\r\n"  // another letter case than the folder
      "GAMMA=1700000000\r\n"
      "Delta=soon\r\n"  // not a number: inactive
      "Eps=1600000000\r\n"
      "A>B=1650000000\r\n"   // "=" in a mod name is stored as ">"
      "Gone=1800000000\r\n"  // no folder: ignored
      "[ZEPH SETTINGS]\r\n"
      "Beta=0x14\r\n"
      "[ZEPH OPTIONS]\r\n"
      "Default Flags=3\r\n");

  // Seven of the eleven folders are mods; the four with unusable names are only logged.
  ASSERT_EQ(InitHandler(), 7);
  // The log is sorted because its order follows the listing order of the folder.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"Skipped unusable name: " + modsDir + " lead",
                                           "Skipped unusable name: " + modsDir + ";semi",
                                           "Skipped unusable name: " + modsDir + "bad\x02name",
                                           "Skipped unusable name: " + modsDir + "trail "}));
  // FindMod matches the exact name, so "alpha" below is not found even though its [MODS] key
  // matched the folder "Alpha".
  EXPECT_EQ(handler.FindMod("bad\x02name"), -1);

  EXPECT_EQ(Active(), (std::vector<std::string>{"Alpha", "Eps", "A=B", "Gamma"}));
  EXPECT_EQ(Mod("Alpha").Status, 5u);
  EXPECT_EQ(Mod("Delta").Status, ModInactive);
  EXPECT_EQ(Mod("Beta").Flags, 0x14u);
  EXPECT_EQ(Mod("Gamma").Flags, 3u);
  EXPECT_EQ(handler.DefaultFlags, 3u);
  EXPECT_EQ(handler.BakExt, "*.bak");
  EXPECT_EQ(Mod("A=B").SourceFP, modsDir + Native("A=B/"));
  EXPECT_EQ(Mod("A=B").LogFile, modsDir + Native("!INSTLOGS/A=B install.log"));
  EXPECT_TRUE(handler.JSGME_Used());
  EXPECT_EQ(handler.FindMod("alpha"), -1);
  // A key without a folder is ignored but not removed from the file.
  EXPECT_EQ(ModsIniText().find("Gone=1800000000") != std::string::npos, true);
}

TEST_F(ScanTest, InactiveModsKeepTheirSlots) {
  for (const char* name : {"M1", "M2", "M3", "M4", "M5", "M6"}) AddMod(name);
  WriteModsIni("[MODS]\r\nM2=1700000000\r\nM3=5\r\nM5=1600000000\r\n");
  ASSERT_EQ(InitHandler(), 6);

  // Slots are those of the listing order; the inactive ones must still hold their mods.
  TExtFileInfoArr listed;
  // The listing is filtered the same way as the scan, minus the two service folders, so index i
  // here is slot i of AllMods.
  ListDirs(modsDir, false, false, listed, DocFolder);
  std::vector<std::string> order;
  for (const TExtFileInfo& info : listed) {
    if (info.Name != "!BACKUP" && info.Name != "!INSTLOGS") order.push_back(info.Name);
  }
  ASSERT_EQ(order.size(), 6u);
  std::vector<uint32_t> activeStamps;
  for (size_t i = 0; i < order.size(); ++i) {
    const ModsRec& rec = handler.AllMods[i];
    if (order[i] == "M1" || order[i] == "M4" || order[i] == "M6") {
      EXPECT_EQ(rec.Name, order[i]);
    } else {
      ASSERT_TRUE(rec.Active()) << "slot " << i;
      activeStamps.push_back(rec.Status);
    }
  }
  // The active slots M2, M3 and M5, taken in listing order, hold the stamps in falling order,
  // while Active() below gives them in rising order.
  EXPECT_EQ(activeStamps, (std::vector<uint32_t>{1700000000u, 1600000000u, 5u}));
  EXPECT_EQ(Active(), (std::vector<std::string>{"M3", "M5", "M2"}));
}

// Worked example: the active slots 1, 3, 5 and 6 receive U1 (1700000000), E, U2 (both 1600000000)
// and J (5); the inactive records stay at 0, 2 and 4, and both lists read AllMods from the end.
TEST_F(ScanTest, SortMovesOnlyActiveRecords) {
  handler.AllMods = {
      Rec("I1", ModInactive), Rec("J", 5),           Rec("I2", ModInactive), Rec("U1", 1700000000),
      Rec("I3", ModInactive), Rec("U2", 1600000000), Rec("E", 1600000000)};
  handler.Sort();
  std::vector<std::string> names;
  for (const ModsRec& rec : handler.AllMods) names.push_back(rec.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"I1", "U1", "I2", "E", "I3", "U2", "J"}));
  EXPECT_EQ(Active(), (std::vector<std::string>{"J", "U2", "E", "U1"}));
  EXPECT_EQ(Avail(), (std::vector<std::string>{"I3", "I2", "I1"}));
}

TEST_F(ScanTest, JsgmeUsed) {
  struct Case {
    std::vector<uint32_t> stamps;
    bool expected;
  } cases[] = {
      {{}, false},
      {{ModInactive, ModInactive}, false},
      {{0}, true},
      {{1700000000, 999}, true},
      {{1000, 1700000000}, false},
  };
  // The cases show that the answer depends on the order of the stamps, not only on their set:
  // {1700000000, 999} is true while {1000, 1700000000} is false.
  for (const Case& c : cases) {
    handler.AllMods.clear();
    for (uint32_t stamp : c.stamps) handler.AllMods.push_back(Rec("m", stamp));
    EXPECT_EQ(handler.JSGME_Used(), c.expected) << ::testing::PrintToString(c.stamps);
  }
}

TEST_F(ScanTest, ZeroStampIsActiveAndComesFromJsgme) {
  AddMod("Old");
  WriteModsIni("[MODS]\r\nOld=0\r\n");
  ASSERT_EQ(InitHandler(), 1);
  EXPECT_EQ(Active(), (std::vector<std::string>{"Old"}));
  EXPECT_TRUE(handler.JSGME_Used());
}

// Lines are joined with CRLF whether the file used CRLF or LF, a final line break is dropped, and
// a byte above 0x7F is turned into its UTF-8 form.
TEST_F(ScanTest, HintFromInfoFile) {
  struct Case {
    const char* mod;
    const char* bytes;
    const char* hint;
  } cases[] = {
      {"Three", "one\r\ntwo\nthree\r\n", "one\r\ntwo\r\nthree"},
      {"EmptyLine", "\r\n", ""},
      {"Empty", "", ""},
      {"Ansi", "caf\xE9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) AddModFile(c.mod, "documentation/info.jsgme", c.bytes);
  AddMod("None");
  // Only info.jsgme in the documentation folder is read, so a file of that name elsewhere gives no
  // hint.
  AddModFile("OtherDoc", "notes/info.jsgme", "not read");
  ASSERT_EQ(InitHandler(), 6);
  for (const Case& c : cases) EXPECT_EQ(handler.ModHint(c.mod), c.hint) << c.mod;
  EXPECT_EQ(handler.ModHint("None"), "");
  EXPECT_EQ(handler.ModHint("OtherDoc"), "");
}

TEST_F(ScanTest, DependenciesAreHeldQuotedAndTheFileIsLeftAlone) {
  AddMod("Base");
  AddMod("Quoted");
  WriteModsIni("[DEPENDANCIES]\r\nBase=Top\r\nQuoted=\"A\"\"B\"\r\n");
  ASSERT_EQ(InitHandler(), 2);
  // A bare value is wrapped in quotes and a quoted one is kept as written, while the file itself
  // is not rewritten.
  EXPECT_EQ(Mod("Base").Deps, "\"Top\"");
  EXPECT_EQ(Mod("Quoted").Deps, "\"A\"\"B\"");
  EXPECT_NE(ModsIniText().find("Base=Top\r\n"), std::string::npos);
}

// Only the exact name "!BACKUP" is treated as the backup folder, so "!Backup" counts as a mod.
TEST_F(ScanTest, BackupFolderNamesAndTheDocFolder) {
  AddMod("!Backup");
  AddMod("documentation");
  AddMod("Real");
  tmp.MakeDir("game/MODS/!BACKUP");  // visible, made before Init
  WriteModsIni("[ZEPH OPTIONS]\r\nBackup Mask=*.old\r\n");

  // The documentation-folder option is not known before the first scan.
  ASSERT_EQ(InitHandler(), 3);
  EXPECT_GE(handler.FindMod("documentation"), 0);
  EXPECT_GE(handler.FindMod("!Backup"), 0);
  EXPECT_EQ(handler.FindMod("!BACKUP"), -1);
  EXPECT_EQ(handler.BakExt, "*.old");
  EXPECT_EQ(DocFolder, "documentation");

  // Once the first scan has set DocFolder, a rescan no longer counts "documentation" as a mod: 3
  // becomes 2.
  EXPECT_EQ(handler.ScanSource(), 2);
  EXPECT_EQ(handler.FindMod("documentation"), -1);
}

TEST_F(ScanTest, EmptyModsFolder) {
  EXPECT_EQ(InitHandler(), 0);
  EXPECT_TRUE(Avail().empty());
  EXPECT_TRUE(Active().empty());
  EXPECT_FALSE(handler.JSGME_Used());
}

// Backslashes in the install log become native separators, and prefixes such as NEWFLDR| and
// REMFILE| are kept.
TEST_F(ScanTest, InstallLogsAreLoadedWithNativeDelimiters) {
  AddMod("Logged");
  AddMod("Plain");
  tmp.Write("game/MODS/!INSTLOGS/Logged install.log",
            "NEWFLDR|data\\tex\r\ndata\\tex\\rock.dds\r\nREMFILE|data\\old.cfg\r\n");
  ASSERT_EQ(InitHandler(), 2);
  EXPECT_EQ(Mod("Logged").InstLog,
            (TStringList{Native("NEWFLDR|data/tex"), Native("data/tex/rock.dds"),
                         Native("REMFILE|data/old.cfg")}));
  EXPECT_TRUE(Mod("Plain").InstLog.empty());
}

TEST_F(ScanTest, RescanChangesNoFileButTheSettings) {
  AddMod("One");
  AddModFile("One", "documentation/info.jsgme", "hint");
  AddMod("Two");
  tmp.Write("game/MODS/!INSTLOGS/One install.log", "data\\file.txt\r\n");
  WriteModsIni("[MODS]\r\nOne=1700000000\r\n");
  ASSERT_EQ(InitHandler(), 2);
  // Entries of JSGME.INI are dropped because the rescan may rewrite the settings file; every other
  // file must keep its content, and the tree compare checks that no name changed.
  const auto withoutSettings = [this] {
    std::vector<std::string> files;
    for (const std::string& entry : tmp.Snapshot("game/MODS")) {
      if (entry.rfind("JSGME.INI=", 0) != 0) files.push_back(entry);
    }
    return files;
  };
  const std::vector<std::string> before = withoutSettings();
  const std::vector<std::string> treeBefore = tmp.Tree("game");
  ASSERT_EQ(handler.ScanSource(), 2);
  EXPECT_EQ(withoutSettings(), before);
  EXPECT_EQ(tmp.Tree("game"), treeBefore);
}

}  // namespace
