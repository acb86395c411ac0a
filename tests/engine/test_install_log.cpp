// Install log files: line kinds, encodings and line ends, and atomic replacement.
#include <gtest/gtest.h>

#include <string>

#include "engine/install_log.h"
#include "fixtures/game_fixture.h"
#include "support/errors.h"

namespace {

using InstallLogTest = GameFixture;

TEST(ClassifyLogLine, Kinds) {
  struct Case {
    const char* line;
    LogLineKind kind;
    const char* path;
  } cases[] = {
      {"data/rock.dds", LogLineKind::Plain, "data/rock.dds"},
      {"REMFILE|data/old.cfg", LogLineKind::RemFile, "data/old.cfg"},
      {"NEWFLDR|data/tex", LogLineKind::NewFldr, "data/tex"},
      {"DELFLDR|data/gone", LogLineKind::DelFldr, "data/gone"},
      {"OLDFLDR|data/x", LogLineKind::OldFldr, "data/x"},
      {"newfldr|data/tex", LogLineKind::Other, ""},
      {"data/NEWFLDR|x", LogLineKind::Other, ""},
      {"FUTURE|x", LogLineKind::Other, ""},
      {"", LogLineKind::Plain, ""},
  };
  for (const Case& c : cases) {
    std::string path = "stale";
    EXPECT_EQ(ClassifyLogLine(c.line, path), c.kind) << c.line;
    EXPECT_EQ(path, c.path) << c.line;
  }
}

TEST_F(InstallLogTest, SavedWithBackslashesAndCrLfAndReadBack) {
  const std::string file = tmp / "a install.log";
  // In memory with the native delimiter; a line of an unknown kind is kept as it is.
  const TStringList lines = {Native("NEWFLDR|data/tex"), Native("data/tex/caf\xC3\xA9.dds"),
                             "FUTURE|keep/as\\is"};
  SaveInstallLog(file, lines);
  EXPECT_EQ(tmp.Read("a install.log"),
            "NEWFLDR|data\\tex\r\ndata\\tex\\caf\xE9.dds\r\nFUTURE|keep/as\\is\r\n");
  EXPECT_EQ(LoadInstallLog(file), lines);

  // A name the ANSI code page cannot hold makes the file UTF-8 with a byte-order mark.
  SaveInstallLog(file, {Native("data/\xC5\x82.dds")});
  EXPECT_EQ(tmp.Read("a install.log"),
            "\xEF\xBB\xBF"
            "data\\\xC5\x82.dds\r\n");
  EXPECT_EQ(LoadInstallLog(file), TStringList{Native("data/\xC5\x82.dds")});
}

TEST_F(InstallLogTest, ReadsEveryLineEnd) {
  tmp.Write("lf.log", "a\\b\nc\rd\r\ne");
  EXPECT_EQ(LoadInstallLog(tmp / "lf.log"), (TStringList{Native("a/b"), "c", "d", "e"}));
  EXPECT_TRUE(LoadInstallLog(tmp / "missing.log").empty());
}

TEST_F(InstallLogTest, FailuresNameTheFile) {
  const std::string missingFolder = tmp / "no/such/x install.log";
  try {
    SaveInstallLog(missingFolder, {"a"});
    FAIL() << "no error";
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find(missingFolder), std::string::npos) << error.what();
  }
  // A log that exists but cannot be read is not taken for an empty one.
  tmp.MakeDir("dir install.log");
  EXPECT_THROW(LoadInstallLog(tmp / "dir install.log"), EFileError);
}

}  // namespace
