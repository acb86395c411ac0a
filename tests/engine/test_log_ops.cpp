// The logged primitives, the update decision of one file, tree deletion and the name prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log_ops.h"
#include "fixtures/game_fixture.h"

namespace {

// Times are in nanoseconds, the unit tmp.Write and ModTimeNs use. Newer is 100000000 seconds after
// Older.
constexpr int64_t Second = 1000000000;
constexpr int64_t Older = 1600000000 * Second;
constexpr int64_t Newer = 1700000000 * Second;

using LogOpsTest = GameFixture;

// The steps run in order on shared files, so each result depends on the ones before. The second
// copy fails because the first made b, and c can be moved onto b only once overwriting is allowed.
TEST_F(LogOpsTest, EveryPrimitiveReportsItsLine) {
  const std::string a = tmp.Write("a.txt", "A", Older);
  const std::string b = tmp / "b.txt";
  const std::string c = tmp / "c.txt";
  const std::string dir = tmp / "x/y";
  // One call, the single log line it must send and the value it must return. Deleting the missing
  // b and removing the missing x/y still send the plain success line, and the link line uses "<"
  // where copy and move use ">".
  struct Step {
    std::function<bool()> run;
    std::string line;
    bool result;
  } steps[] = {
      {[&] { return LogCopyFile(a, b, false); }, "File Copy: " + a + " > " + b, true},
      {[&] { return LogCopyFile(a, b, false); },
       "FAIL File Copy: " + a + " > " + b + " (File exists)",
       false},
      {[&] { return LogLinkFile(a, c); }, "File Link: " + a + " < " + c, true},
      {[&] { return LogMoveFile(c, b, false); },
       "FAIL File Move: " + c + " > " + b + " (File exists)",
       false},
      {[&] { return LogMoveFile(c, b, true); }, "File Move: " + c + " > " + b, true},
      {[&] { return (LogDeleteFile(b), true); }, "File Delete: " + b, true},
      {[&] { return (LogDeleteFile(b), true); }, "File Delete: " + b, true},
      {[&] { return LogCreateDir(dir); }, "Dir Create: " + dir, true},
      {[&] { return LogRemoveDir(dir, false); }, "Dir Delete: " + dir, true},
      {[&] { return LogRemoveDir(dir, false); }, "Dir Delete: " + dir, true},
  };
  // Clearing the log before each step checks that every call sends exactly one line, failures
  // included.
  for (const Step& step : steps) {
    log.clear();
    EXPECT_EQ(step.run(), step.result) << step.line;
    EXPECT_EQ(log, std::vector<std::string>{step.line});
  }
  // At the end a is unchanged and b and c are gone, because c was moved onto b and b was then
  // deleted. x is left because only x/y was removed.
  EXPECT_EQ(tmp.Read("a.txt"), "A");
  EXPECT_FALSE(tmp.Exists("b.txt"));
  EXPECT_FALSE(tmp.Exists("c.txt"));
  EXPECT_TRUE(tmp.IsDir("x"));
}

TEST_F(LogOpsTest, CopyKeepsTheTimeAndRemoveDirTellsFailure) {
  const std::string a = tmp.Write("a.txt", "A", Older);
  ASSERT_TRUE(LogCopyFile(a, tmp / "b.txt", false));
  // The copy carries over the source's modification time.
  EXPECT_EQ(tmp.ModTimeNs("b.txt"), Older);

  tmp.Write("full/f.txt", "x");
  log.clear();
  // Without the second argument set, a folder that holds a file is not removed, and the FAIL line
  // carries no reason text. With it set, the folder goes together with its contents.
  EXPECT_FALSE(LogRemoveDir(tmp / "full", false));
  EXPECT_EQ(log, std::vector<std::string>{"FAIL Dir Delete: " + (tmp / "full")});
  EXPECT_TRUE(LogRemoveDir(tmp / "full", true));
  EXPECT_FALSE(tmp.Exists("full"));
  // With no sink set, SendLog must return without effect; the call only has to not crash.
  LogProc = nullptr;
  SendLog("nobody listens");  // no sink: nothing happens
}

// One row of the SyncFile table: the files to create with their contents and times, the flags, and
// what must hold afterwards.
struct SyncCase {
  const char* what;
  const char* src;  // nullptr: missing
  int64_t srcTime;
  const char* dst;  // nullptr: missing
  int64_t dstTime;
  const char* dstName;
  uint32_t flags;
  bool result;
  const char* dstAfter;   // nullptr: missing
  const char* logPrefix;  // nullptr: no line
  // True when the source must be missing after the call, whether it was never made or was moved
  // away.
  bool srcGone;
};

class SyncFileTest : public GameFixture, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncFileTest, Decides) {
  const SyncCase& c = GetParam();
  const std::string src = tmp / "src.dat";
  const std::string dst = tmp / c.dstName;
  // Only the files a row names are created, so a nullptr source or destination is absent when
  // SyncFile runs.
  if (c.src) tmp.Write("src.dat", c.src, c.srcTime);
  if (c.dst) tmp.Write(c.dstName, c.dst, c.dstTime);

  EXPECT_EQ(SyncFile(src, dst, c.flags), c.result);
  if (c.dstAfter) {
    EXPECT_EQ(tmp.Read(c.dstName), c.dstAfter);
  } else {
    EXPECT_FALSE(tmp.Exists(c.dstName));
  }
  if (c.logPrefix) {
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(c.logPrefix, 0), 0u) << log[0];
  } else {
    EXPECT_TRUE(log.empty()) << log[0];
  }
  EXPECT_EQ(!tmp.Exists("src.dat"), c.srcGone);
}

// With the source missing, bit 3 deletes the destination, but an empty file named .conflict in any
// letter case is kept. Bit 0 copies only onto a missing or older destination. Bits 1, 2 and 5 copy
// regardless of age, and bit 15 with bit 1 moves instead of copying. "s" and "d" share size 1 and
// time, so they count as equal and nothing happens even under 0x80FF: contents are not compared.
// "ss" at the same time is larger, yet it is not newer.
const SyncCase syncCases[] = {
    {"MissingSrcKeepsWithoutBit3", nullptr, 0, "d", Older, "dst.dat", 0x07, true, "d", nullptr,
     true},
    {"MissingSrcDeletesWithBit3", nullptr, 0, "d", Older, "dst.dat", 0x08, true, nullptr,
     "File Delete: ", true},
    {"MissingBothStillReports", nullptr, 0, nullptr, 0, "dst.dat", 0x08, true, nullptr,
     "File Delete: ", true},
    {"EmptyConflictMarkerKept", nullptr, 0, "", Older, "x.CONFLICT", 0x08, true, "", nullptr, true},
    {"NonEmptyConflictDeleted", nullptr, 0, "z", Older, "x.conflict", 0x08, true, nullptr,
     "File Delete: ", true},
    {"EqualUnderEveryFlag", "s", Older, "d", Older, "dst.dat", 0x80FF, false, "d", nullptr, false},
    {"NewerCopiedWithBit0", "s", Newer, "d", Older, "dst.dat", 0x01, true, "s",
     "File Copy: ", false},
    {"OlderNotCopiedWithBit0", "s", Older, "d", Newer, "dst.dat", 0x01, false, "d", nullptr, false},
    {"SameTimeOtherSizeNotNewer", "ss", Older, "d", Older, "dst.dat", 0x01, false, "d", nullptr,
     false},
    {"MissingDstCopiedWithBit0", "s", Older, nullptr, 0, "dst.dat", 0x01, true, "s",
     "File Copy: ", false},
    {"Bit1CopiesOlder", "s", Older, "d", Newer, "dst.dat", 0x02, true, "s", "File Copy: ", false},
    {"Bit2CopiesOlder", "s", Older, "d", Newer, "dst.dat", 0x04, true, "s", "File Copy: ", false},
    {"Bit5CopiesOlder", "s", Older, "d", Newer, "dst.dat", 0x20, true, "s", "File Copy: ", false},
    {"OtherBitsDoNothing", "s", Newer, "d", Older, "dst.dat", 0xD8, false, "d", nullptr, false},
    {"Bit15Moves", "s", Older, "d", Newer, "dst.dat", 0x8002, true, "s", "File Move: ", true},
};

// Each instantiation is named after its row's what, so a failure shows which row broke.
INSTANTIATE_TEST_SUITE_P(Table, SyncFileTest, ::testing::ValuesIn(syncCases),
                         [](const auto& param) { return std::string(param.param.what); });

// When files are kept, each folder that holds nothing is deleted, and each folder still holding
// something logs a failure. t/full/hollow and t/empty with its child go. t/full/inner, holding
// f.txt, stays, and so do t/full and t, which holds keep.txt.
TEST_F(LogOpsTest, DeleteTreeKeepingFilesFailsOnEveryFolderThatHoldsSomething) {
  tmp.Write("t/keep.txt", "x");
  tmp.MakeDir("t/empty/deeper");
  tmp.Write("t/full/inner/f.txt", "x");
  tmp.MakeDir("t/full/hollow");
  DeleteTree(tmp / "t", false);

  // The comparison uses a sorted copy so that it ignores the log's order; the order is checked on
  // its own below.
  std::vector<std::string> sorted = log;
  std::sort(sorted.begin(), sorted.end());
  const std::string t = tmp / "t";
  EXPECT_EQ(sorted,
            (std::vector<std::string>{
                "Dir Delete: " + tmp / "t/empty", "Dir Delete: " + tmp / "t/empty/deeper",
                "Dir Delete: " + tmp / "t/full/hollow", "FAIL Dir Delete: " + t,
                "FAIL Dir Delete: " + tmp / "t/full", "FAIL Dir Delete: " + tmp / "t/full/inner"}));
  EXPECT_EQ(tmp.Tree("t"),
            (std::vector<std::string>{"full/", "full/inner/", "full/inner/f.txt", "keep.txt"}));
  // Children are reported before their parent.
  EXPECT_EQ(log.back(), "FAIL Dir Delete: " + t);
}

// With files removed, the whole tree goes, hidden files included. The link inside it is removed
// without anything being deleted in the folder it points to.
TEST_F(LogOpsTest, DeleteTreeWithFilesNeverLeavesTheTree) {
  SKIP_WITHOUT_SYMLINKS();
  tmp.Write("outside/precious.txt", "keep me");
  tmp.Write("t/a.txt", "x");
  tmp.Write("t/sub/.hidden", "x");
  std::filesystem::create_directory_symlink(tmp / "outside", tmp / "t/sub/link");
  DeleteTree(tmp / "t", true);

  EXPECT_FALSE(tmp.Exists("t"));
  EXPECT_EQ(tmp.Read("outside/precious.txt"), "keep me");
  EXPECT_EQ(log.back(), "Dir Delete: " + (tmp / "t"));
  EXPECT_NE(std::find(log.begin(), log.end(), "File Delete: " + (tmp / "t/a.txt")), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "File Delete: " + (tmp / "t/sub/.hidden")),
            log.end());

  // A link given as the tree itself is not followed either.
  std::filesystem::create_directory_symlink(tmp / "outside", tmp / "alias");
  // Neither mode follows a link given as the tree itself, so outside/precious.txt survives both
  // calls.
  DeleteTree(tmp / "alias", false);
  DeleteTree(tmp / "alias", true);
  EXPECT_EQ(tmp.Read("outside/precious.txt"), "keep me");

  log.clear();
  // A tree that does not exist is no error and sends no line.
  DeleteTree(tmp / "missing", true);
  EXPECT_TRUE(log.empty());
}

// prompts is the fixture's scripted dialog. Each input answers one ask with OK, and an ask with no
// input left counts as Cancel. asked records every input prompt and error shown. A refused entry
// becomes the default of the next ask, and an entry that trims to nothing ends the prompt with an
// empty name and no error.
TEST_F(LogOpsTest, GetValidName) {
  // The message lists the ten refused characters, the last of them "=".
  const std::string refused = "error: Non valid characters: <>|\"\\/:*?=";
  struct Case {
    std::vector<std::string> entries;  // OK with each; Cancel when they run out
    std::string name;
    std::vector<std::string> asked;
  } cases[] = {
      {{"  New Mod  "}, "New Mod", {"input: Cap: Prompt: Def"}},
      {{"a:b", "ab"}, "ab", {"input: Cap: Prompt: Def", refused, "input: Cap: Prompt: a:b"}},
      {{"x=y"}, "", {"input: Cap: Prompt: Def", refused, "input: Cap: Prompt: x=y"}},
      {{"   "}, "", {"input: Cap: Prompt: Def"}},
      {{""}, "", {"input: Cap: Prompt: Def"}},
      {{}, "", {"input: Cap: Prompt: Def"}},
      {{"..", "ok"},
       "ok",
       {"input: Cap: Prompt: Def", "error: \"..\" cannot be a folder name",
        "input: Cap: Prompt: .."}},
      {{"a\tb", "ok"},
       "ok",
       {"input: Cap: Prompt: Def", "error: a folder name cannot hold control characters",
        "input: Cap: Prompt: a\tb"}},
  };
  // Each of the ten characters alone is refused; Cancel on the second ask then gives up.
  for (const char c : std::string("<>|\"\\/:*?=")) {
    // For each character the entry is "x" followed by it. After the error the second ask finds no
    // input left, so it is cancelled.
    const std::string entry = std::string("x") + c;
    prompts.asked.clear();
    prompts.inputs = {entry};
    // Starting from "stale" shows that the name is overwritten, here with "" on cancel.
    std::string name = "stale";
    GetValidName("Cap", "Prompt", "Def", name);
    EXPECT_EQ(name, "") << c;
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"input: Cap: Prompt: Def", refused,
                                                       "input: Cap: Prompt: " + entry}))
        << c;
  }
  for (const Case& c : cases) {
    prompts.asked.clear();
    prompts.inputs.assign(c.entries.begin(), c.entries.end());
    std::string name = "stale";
    GetValidName("Cap", "Prompt", "Def", name);
    EXPECT_EQ(name, c.name) << ::testing::PrintToString(c.entries);
    EXPECT_EQ(prompts.asked, c.asked) << ::testing::PrintToString(c.entries);
  }
}

}  // namespace
