// Activating mods: files placed, game files backed up, the install log, markers,
// documentation, hard links, stamps, conflicts and the dependency lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mods_handler.h"
#include "engine/operation_scope.h"
#include "fixtures/faulty_os.h"
#include "mod_fixture.h"
#include "support/errors.h"
#include "support/time_utils.h"

namespace {

using Activation = ModFixture;
using Strings = std::vector<std::string>;

uintmax_t LinkCount(const std::string& path) { return PathLinkCount(path); }

TEST_F(Activation, PlacesFilesBacksUpReplacedOnesAndWritesTheLog) {
  AddGameFile("data/config.ini", "game config");
  AddGameFile("readme.txt", "game readme");
  AddModFile("Better Trees", "data/new/sub/tree.cfg", "tree");
  AddModFile("Better Trees", "data/config.ini", "mod config");
  ASSERT_EQ(InitHandler(), 1);

  const uint32_t before = static_cast<uint32_t>(DateToUnixSecs(NowUTC()));
  EXPECT_EQ(handler.ModInstall("Better Trees"), 0);

  EXPECT_EQ(GameFiles(), (Strings{"data/config.ini=mod config", "data/new/sub/tree.cfg=tree",
                                  "readme.txt=game readme"}));
  EXPECT_EQ(BackupTree(), (Strings{"data/", "data/config.ini.Better Trees"}));
  EXPECT_EQ(BackupFiles(), Strings{"data/config.ini.Better Trees=game config"});
  // Created folders first, parents before children; then the files in listing order.
  EXPECT_EQ(InstallLogText("Better Trees"),
            "NEWFLDR|data\\new\r\nNEWFLDR|data\\new\\sub\r\n"
            "data\\new\\sub\\tree.cfg\r\ndata\\config.ini\r\n");

  const uint32_t stamp = Mod("Better Trees").Status;
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, before + 5);
  EXPECT_EQ(ModsIniText(), "[MODS]\r\nBetter Trees=" + std::to_string(stamp) + "\r\n\r\n");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Activating: Better Trees");
  // A copy keeps the mod file's last-write time.
  EXPECT_EQ(tmp.ModTimeNs("game/data/config.ini") / 1000000,
            tmp.ModTimeNs("game/MODS/Better Trees/data/config.ini") / 1000000);
}

TEST_F(Activation, ActiveModIsLeftAlone) {
  AddModFile("A", "a.txt", "a");
  WriteModsIni("[MODS]\r\nA=1234567\r\n");
  ASSERT_EQ(InitHandler(), 1);

  EXPECT_EQ(handler.ModInstall("A"), 0);
  EXPECT_FALSE(GameHas("a.txt"));
  EXPECT_TRUE(log.empty());
}

struct MarkerCase {
  const char* name;
  const char* modFile;
  const char* modContent;
  bool gameHasTarget;   // the game holds data/x.cfg before
  const char* logText;  // install log after activation
  Strings gameFiles;    // game files after
  Strings backups;      // backup files after
};

// Each case by copy and by hard link: a mod to be linked is listed without its files'
// sizes, which only a marker's name makes worth reading.
class Markers : public Activation,
                public ::testing::WithParamInterface<std::tuple<MarkerCase, bool>> {};

TEST_P(Markers, AreHandledByNameAndSize) {
  const auto& [c, links] = GetParam();
  if (c.gameHasTarget) AddGameFile("data/x.cfg", "game x");
  tmp.MakeDir("game/data");
  AddModFile("M", c.modFile, c.modContent);
  if (links) WriteModsIni("[ZEPH SETTINGS]\r\nM=64\r\n");
  ASSERT_EQ(InitHandler(), 1);

  EXPECT_EQ(handler.ModInstall("M"), 0);
  EXPECT_EQ(InstallLogText("M"), c.logText);
  EXPECT_EQ(GameFiles(), c.gameFiles);
  EXPECT_EQ(BackupFiles(), c.backups);

  // Deactivation puts the game back as it was.
  EXPECT_EQ(handler.ModRemove("M"), 0);
  EXPECT_EQ(GameFiles(), c.gameHasTarget ? Strings{"data/x.cfg=game x"} : Strings{});
  EXPECT_EQ(BackupFiles(), Strings{});
}

INSTANTIATE_TEST_SUITE_P(
    Activation, Markers,
    ::testing::Combine(
        ::testing::Values(MarkerCase{"RemovalMoves",
                                     "data/x.cfg-remove",
                                     "",
                                     true,
                                     "REMFILE|data\\x.cfg\r\n",
                                     {},
                                     {"data/x.cfg.M=game x"}},
                          MarkerCase{
                              "RemovalWithoutTarget", "data/x.cfg-remove", "", false, "", {}, {}},
                          MarkerCase{"RemovalWithContentIsAFile",
                                     "data/x.cfg-remove",
                                     "1",
                                     true,
                                     "data\\x.cfg-remove\r\n",
                                     {"data/x.cfg-remove=1", "data/x.cfg=game x"},
                                     {}},
                          MarkerCase{"RemovalIsCaseSensitive",
                                     "data/x.cfg-REMOVE",
                                     "",
                                     true,
                                     "data\\x.cfg-REMOVE\r\n",
                                     {"data/x.cfg-REMOVE=", "data/x.cfg=game x"},
                                     {}},
                          MarkerCase{"NoExtensionIsAFile",
                                     "data/readme-remove",
                                     "",
                                     true,
                                     "data\\readme-remove\r\n",
                                     {"data/readme-remove=", "data/x.cfg=game x"},
                                     {}},
                          MarkerCase{"ConflictMarkerIsLoggedOnly",
                                     "data/x.conflict",
                                     "",
                                     true,
                                     "data\\x.conflict\r\n",
                                     {"data/x.cfg=game x"},
                                     {}},
                          MarkerCase{"ConflictMarkerIgnoresCase",
                                     "data/x.CONFLICT",
                                     "",
                                     false,
                                     "data\\x.CONFLICT\r\n",
                                     {},
                                     {}}),
        ::testing::Bool()),
    [](const auto& p) {
      return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "Linked" : "");
    });

TEST_F(Activation, ConflictMarkerNeverDeletesAGameFileOfThatName) {
  AddGameFile("data/x.conflict", "the game's own");
  AddModFile("M", "data/x.conflict", "");
  ASSERT_EQ(InitHandler(), 1);

  handler.ModInstall("M");
  handler.ModRemove("M");
  EXPECT_EQ(GameFiles(), Strings{"data/x.conflict=the game's own"});
}

TEST_F(Activation, DocumentationFolderIsLeftOutByExactName) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows folder cannot hold two names that differ only in case";
#endif
  AddModFile("M", "documentation/info.jsgme", "about");
  AddModFile("M", "Documentation/extra.txt", "installed");
  AddModFile("M", "data/documentation/deep.txt", "installed too");
  ASSERT_EQ(InitHandler(), 1);

  handler.ModInstall("M");
  EXPECT_EQ(GameFiles(), (Strings{"Documentation/extra.txt=installed",
                                  "data/documentation/deep.txt=installed too"}));
}

struct LinkCase {
  const char* name;
  const char* flags;  // ZEPH SETTINGS value
  bool linksAvail;
  uintmax_t links;
  const char* logPrefix;
};

class HardLinks : public Activation, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(HardLinks, AreUsedOnlyWhenAskedForAndAvailable) {
  const LinkCase& c = GetParam();
  AddGameFile("data/x.txt", "game");
  AddModFile("M", "data/x.txt", "mod");
  WriteModsIni(std::string("[ZEPH SETTINGS]\r\nM=") + c.flags + "\r\n");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_TRUE(handler.HardLinksAvail);  // one temporary folder, one file system
  handler.HardLinksAvail = c.linksAvail;

  handler.ModInstall("M");
  EXPECT_EQ(GameText("data/x.txt"), "mod");
  EXPECT_EQ(LinkCount(gameDir + Native("data/x.txt")), c.links);
  EXPECT_TRUE(LogHas(std::string(c.logPrefix) +
                     (c.links == 2 ? modsDir + Native("M/data/x.txt < ") + gameDir + Native("data/x.txt")
                                   : modsDir + Native("M/data/x.txt > ") + gameDir + Native("data/x.txt"))));

  handler.ModRemove("M");
  EXPECT_EQ(GameText("data/x.txt"), "game");
  EXPECT_EQ(ModText("M", "data/x.txt"), "mod");
  EXPECT_EQ(LinkCount(modsDir + Native("M/data/x.txt")), 1u);
}

INSTANTIATE_TEST_SUITE_P(Activation, HardLinks,
                         ::testing::Values(LinkCase{"Linked", "64", true, 2, "File Link: "},
                                           LinkCase{"NotAvailable", "64", false, 1, "File Copy: "},
                                           LinkCase{"NotAsked", "2", true, 1, "File Copy: "}),
                         [](const auto& p) { return std::string(p.param.name); });

// A mod to be linked is listed without looking at each file; where a link cannot be made
// its file is copied instead. When the activation then fails, those copies are the mod's
// all the same: they go, and the game folder is as it was.
TEST_F(Activation, CopiesMadeWhereLinksFailGoWhenTheActivationFails) {
  AddGameFile("data/x.txt", "game");
  AddModFile("M", "data/a.txt", "a");
  AddModFile("M", "data/x.txt", "mod x");
  AddModFile("M", "z.txt", "z");  // the top folder's files come after its sub-folders'
  WriteModsIni("[ZEPH SETTINGS]\r\nM=64\r\n");
  ASSERT_EQ(InitHandler(), 1);
  ASSERT_TRUE(handler.HardLinksAvail);  // asked now: links work, only not for these files
  const Strings before = GameFiles();
  {
    FaultyOs os;
    ScopedOs scope(os);
    os.FailMethod("HardLink", EPERM);
    os.FailPath("z.txt", ENOSPC);
    EXPECT_THROW(handler.ModInstall("M"), EFileError);
  }
  EXPECT_TRUE(LogHas("File Copy: " + modsDir + "M/data/a.txt > " + gameDir + "data/a.txt"));
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(BackupFiles(), Strings{});
  for (const std::string& line : log) EXPECT_EQ(line.find("Left in place"), std::string::npos);
  EXPECT_FALSE(Mod("M").Active());
}

TEST_F(Activation, StampsAreUniqueAndIncreasing) {
  AddModFile("A", "a.txt", "a");
  AddModFile("B", "b.txt", "b");
  ASSERT_EQ(InitHandler(), 2);

  handler.ModInstall("A");
  handler.ModInstall("B");
  EXPECT_EQ(Mod("B").Status, Mod("A").Status + 1);

  // The same second, and a clock that went back, still give the next number.
  const double now = NowUTC();
  const uint32_t first = handler.UniqueNowUTC(now);
  EXPECT_EQ(handler.UniqueNowUTC(now), first + 1);
  EXPECT_EQ(handler.UniqueNowUTC(now - 1.0), first + 2);
  EXPECT_EQ(handler.UniqueNowUTC(UnixSecsToDate(first + 100)), first + 100);
}

TEST_F(Activation, StampsFollowThoseStoredByAnEarlierRun) {
  AddModFile("A", "a.txt", "a");
  AddModFile("B", "b.txt", "b");
  // A run a moment ago stamped A ahead of this clock second.
  const uint32_t ahead = static_cast<uint32_t>(DateToUnixSecs(NowUTC())) + 50;
  WriteModsIni("[MODS]\r\nA=" + std::to_string(ahead) + "\r\n");
  ASSERT_EQ(InitHandler(), 2);

  handler.ModInstall("B");
  EXPECT_EQ(Mod("B").Status, ahead + 1);
}

class Conflicts : public Activation {
 protected:
  // A and B both active, B over A's data/x.txt (accepted).
  void StackTwo() {
    AddGameFile("data/x.txt", "game x");
    AddModFile("A", "data/x.txt", "A x");
    AddModFile("B", "data/x.txt", "B x");
    AddModFile("B", "data/b.txt", "B only");
    AddModFile("C", "data/x.txt", "C x");
    AddModFile("C", "data/b.txt", "C b");
    AddModFile("C", "data/c.txt", "C only");
    ASSERT_EQ(InitHandler(), 3);
    ASSERT_EQ(handler.ModInstall("A"), 0);
    prompts.confirms.push_back(true);
    ASSERT_EQ(handler.ModInstall("B"), 0);
    prompts.asked.clear();
  }
};

TEST_F(Conflicts, DeclinedChangesNothingAndCountsFiles) {
  StackTwo();
  const Strings before = tmp.Snapshot();
  const std::string iniBefore = ModsIniText();

  prompts.confirms.push_back(false);
  // data/x.txt conflicts with A and B (counted once), data/b.txt with B.
  EXPECT_EQ(handler.ModInstall("C"), -2);

  // One line per mod and file, in listing order (which the platform decides).
  Strings lines = handler.Conflicts;
  std::string text = "warning: Warning: C has conflicts.\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  EXPECT_EQ(prompts.asked, Strings{text});
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Strings{"Conflict: A\\data\\x.txt", "Conflict: B\\data\\b.txt",
                            "Conflict: B\\data\\x.txt"}));
  EXPECT_EQ(tmp.Snapshot(), before);
  EXPECT_EQ(ModsIniText(), iniBefore);
  EXPECT_FALSE(Mod("C").Active());
}

TEST_F(Conflicts, AcceptedRecordsDependenciesAndStacksBackups) {
  StackTwo();
  EXPECT_EQ(Mod("A").Deps, "\"B\"");
  // A's version under B's name beside the game's own under A's.
  EXPECT_EQ(BackupFiles(), (Strings{"data/x.txt.A=game x", "data/x.txt.B=A x"}));

  prompts.confirms.push_back(true);
  EXPECT_EQ(handler.ModInstall("C"), 0);
  EXPECT_EQ(handler.ConflictMods, (Strings{"A", "B"}));
  EXPECT_EQ(Mod("A").Deps, "\"B\"\"C\"");
  EXPECT_EQ(Mod("B").Deps, "\"C\"");
  EXPECT_NE(ModsIniText().find("[DEPENDANCIES]\r\nA=\"B\"\"C\"\r\nB=\"C\"\r\n"), std::string::npos);
  EXPECT_EQ(BackupFiles(), (Strings{"data/b.txt.C=B only", "data/x.txt.A=game x",
                                    "data/x.txt.B=A x", "data/x.txt.C=B x"}));
  EXPECT_EQ(GameText("data/x.txt"), "C x");
}

// In a command, the stamp of an activated mod waits for the command's end, the journal
// listing it meanwhile; but a question may wait long for its answer, so what the command
// has finished is stored before one is asked.
TEST_F(Conflicts, ACommandStoresItsFinishedActivationsBeforeAsking) {
  AddGameFile("data/x.txt", "game x");
  AddModFile("A", "data/x.txt", "A x");
  AddModFile("B", "data/x.txt", "B x");
  ASSERT_EQ(InitHandler(), 2);
  OperationScope command(handler);
  ASSERT_EQ(handler.ModInstall("A"), 0);
  const std::string stored = "\r\nA=" + std::to_string(static_cast<int32_t>(Mod("A").Status));
  EXPECT_EQ(ModsIniText().find(stored), std::string::npos);
  EXPECT_TRUE(tmp.Exists("game/MODS/korvane.journal"));

  prompts.confirms.push_back(false);
  EXPECT_LT(handler.ModInstall("B"), 0);
  EXPECT_NE(ModsIniText().find(stored), std::string::npos);
  EXPECT_FALSE(tmp.Exists("game/MODS/korvane.journal"));
}

TEST_F(Conflicts, ConflictMarkersOfTwoModsConflict) {
  AddModFile("A", "data/engine.conflict", "");
  AddModFile("B", "data/ENGINE.conflict", "");
  ASSERT_EQ(InitHandler(), 2);
  handler.ModInstall("A");

  EXPECT_EQ(handler.ModInstall("B"), -1);
  EXPECT_EQ(handler.Conflicts, Strings{"Conflict: A\\data\\ENGINE.conflict"});
}

struct RefusalCase {
  const char* name;
  const char* deps;  // DEPENDANCIES value of Base as written in the file
  const char* message;
};

class StackingRefusal : public Activation, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StackingRefusal, NamesTheModsThatMustGoFirst) {
  AddGameFile("base.txt", "game");
  AddModFile("Base", "base.txt", "base");
  ASSERT_EQ(InitHandler(), 1);
  handler.ModInstall("Base");
  tmp.Write("game/MODS/JSGME.INI",
            ModsIniText() + "[DEPENDANCIES]\r\nBase=" + GetParam().deps + "\r\n");
  handler.ScanSource();
  const Strings before = tmp.Snapshot();
  log.clear();

  EXPECT_EQ(handler.ModRemove("Base"), -1);
  EXPECT_EQ(prompts.asked, Strings{std::string("error: ") + GetParam().message});
  EXPECT_EQ(tmp.Snapshot(), before);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Mod("Base").Active());
}

INSTANTIATE_TEST_SUITE_P(
    Activation, StackingRefusal,
    ::testing::Values(
        RefusalCase{"One", "\"Sky Pack\"", "Base Can not be removed before \"Sky Pack\""},
        RefusalCase{"Two", "\"Sky Pack\"\"Fix 1.2\"",
                    "Base Can not be removed before \"Sky Pack\" & \"Fix 1.2\""},
        RefusalCase{"LegacyUnquoted", "Sky Pack", "Base Can not be removed before \"Sky Pack\""},
        // Only a deactivation takes a name out; a mod that no longer exists still blocks.
        RefusalCase{"UnknownMod", "\"Gone\"", "Base Can not be removed before \"Gone\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Conflicts, DeactivatingTheLaterModReleasesTheEarlierOnes) {
  StackTwo();
  prompts.confirms.push_back(true);
  handler.ModInstall("C");

  EXPECT_EQ(handler.ModRemove("A"), -1);
  EXPECT_EQ(handler.ModRemove("C"), 0);
  EXPECT_EQ(Mod("A").Deps, "\"B\"");
  EXPECT_EQ(Mod("B").Deps, "");
  EXPECT_EQ(GameText("data/x.txt"), "B x");
  EXPECT_EQ(handler.ModRemove("B"), 0);
  EXPECT_EQ(handler.ModRemove("A"), 0);
  EXPECT_EQ(ModsIniText().find("DEPENDANCIES]\r\nA"), std::string::npos);
  EXPECT_EQ(ModsIniText(), "[MODS]\r\n\r\n[DEPENDANCIES]\r\n\r\n");
  EXPECT_EQ(GameFiles(), Strings{"data/x.txt=game x"});
}

}  // namespace
