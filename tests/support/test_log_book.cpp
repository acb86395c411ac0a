/*
 * Checks the log book. Lines go to a file that is created on the first write, and nothing is
 * written before Open or after Close. A name that cannot be written fails quietly, but the failure
 * is reported through the lost-error sink once per run of failed lines. Log levels decide which
 * calls write, and time stamps come from the local clock, which a FixedClock installed with
 * ScopedOs holds at a chosen instant.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/forwarding_os.h"
#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/log_book.h"
#include "support/time_utils.h"

namespace {

TEST(LogBook, LinesAreAppendedToAFileCreatedOnFirstUse) {
  TempFolder temp;
  TLOGBOOK book;
  // A write before Open is ignored and creates no file.
  book.WriteFullLog("before open");  // closed: nothing
  book.Open(temp / "korvane.log");
  EXPECT_FALSE(temp.Exists("korvane.log")) << "Open does not touch the file";
  book.WriteFullLog("File Copy: a");
  book.WriteFullLog("Caf\xC3\xA9 \xE2\x82\xAC");  // held by the code page: ANSI bytes
  book.WriteFullLog("\xD0\x9C\xD0\xBE\xD0\xB4");  // not held: its UTF-8 bytes, not "?"
  EXPECT_EQ(temp.Read("korvane.log"),
            "File Copy: a\r\nCaf\xE9 \x80\r\n\xD0\x9C\xD0\xBE\xD0\xB4\r\n");
  book.Close();
  book.WriteFullLog("after close");
  // Close clears both the file name and the open flag, so later writes go nowhere.
  EXPECT_EQ(book.LoggFile, "");
  EXPECT_FALSE(book.LogOpen);
  EXPECT_EQ(temp.Read("korvane.log"),
            "File Copy: a\r\nCaf\xE9 \x80\r\n\xD0\x9C\xD0\xBE\xD0\xB4\r\n");
}

TEST(LogBook, NamesThatCannotBeWrittenAreSilentAndStayOpen) {
  TempFolder temp;
  // The names tried are an empty name, a file in a missing folder, and a folder itself.
  for (const std::string& name : {std::string(), temp / "missing/korvane.log", temp.path()}) {
    TLOGBOOK book;
    book.Open(name);
    EXPECT_NO_THROW(book.WriteLog("Activating: Sky Pack"));
    // A failed write does not close the book.
    EXPECT_TRUE(book.LogOpen);
  }
  EXPECT_TRUE(temp.Tree().empty()) << "the missing folder must not be created";
}

// A log file that cannot be written stops nothing, but the user hears of it: once per
// run of failed lines, and again after the file worked in between.
TEST(LogBook, AFileThatCannotBeWrittenIsReportedOncePerRunOfFailures) {
  TempFolder temp;
  // It is static so that the lambda, which captures nothing, can reach it.
  static std::vector<std::string> reported;
  reported.clear();
  SetLostErrorSink([](const std::string& line) {
    reported.push_back(line);
    return true;
  });
  TLOGBOOK book;
  book.Open(temp / "missing/korvane.log");
  book.WriteFullLog("one");
  book.WriteFullLog("two");
  // Two failed lines in a row give a single report.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].rfind("Log file not written: " + temp / "missing/korvane.log" + ": ", 0), 0u)
      << reported[0];
  temp.MakeDir("missing");
  // This write succeeds and ends the run of failures.
  book.WriteFullLog("three");
  std::filesystem::remove_all(temp / "missing");
  // A new failure after the success is reported again.
  book.WriteFullLog("four");
  EXPECT_EQ(reported.size(), 2u);
  // The sink is reset so that other tests are not affected.
  SetLostErrorSink(nullptr);
}

TEST(LogBook, LevelsFilterLines) {
  struct Case {
    int level;
    bool stamped;  // Log: time-stamped, when it passes
    bool logPasses;
    bool specialPasses;
  };
  // Log and PutLog pass at levels 0 to 5; AddSpecialLog passes only at 5. Levels 6 and -1 pass
  // nothing.
  const Case cases[] = {
      {5, true, true, true},   {0, true, true, false},   {4, true, true, false},
      {6, true, false, false}, {-1, true, false, false},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    TLOGBOOK book;
    book.Open(temp / "l.log");
    book.Log("log", c.level);
    book.PutLog(c.level, "put");
    book.AddSpecialLog("special", c.level);
    std::string text = temp.Read("l.log");
    // A stamped line reads "<stamp>, log", so the search is for ", log\r\n".
    EXPECT_EQ(text.find(", log\r\n") != std::string::npos, c.logPasses) << c.level;
    EXPECT_EQ(text.find(", put\r\n") != std::string::npos, c.logPasses) << c.level;
    // Special lines carry no stamp.
    EXPECT_EQ(text == "special\r\n" || text.ends_with("\r\nspecial\r\n"), c.specialPasses)
        << c.level;
  }
  TempFolder temp;
  TLOGBOOK book;
  // Raising the level to 9 lets a level-9 line pass.
  book.SetLogLevel(9);
  EXPECT_EQ(book.LogLevel(), 9);
  book.Open(temp / "l.log");
  book.Log("deep", 9);
  EXPECT_NE(temp.Read("l.log").find(", deep\r\n"), std::string::npos);
}

// The clock stands still at a chosen instant.
class FixedClock : public ForwardingOs {
 public:
  int64_t nowNs = 0;
  // Every read of the clock returns nowNs.
  int64_t NowUtcNs() override { return nowNs; }
};

int64_t LocalInstantNs(int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  // The month field counts from zero.
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies.
  local.tm_isdst = -1;
  // mktime gives whole seconds, which are scaled here to nanoseconds.
  return static_cast<int64_t>(std::mktime(&local)) * 1000000000;
}

TEST(LogBook, WriteLogStampsLocalDateAndTimeButOnlyTheDateAtMidnight) {
  FixedClock clock;
  ScopedOs scoped(clock);
  TempFolder temp;
  TLOGBOOK book;
  book.Open(temp / "t.log");

  clock.nowNs = LocalInstantNs(13, 45, 7);
  book.WriteLog("Activating: Sky Pack");
  // The expected stamp is formatted from the same frozen clock right after the write, so it
  // matches the stamp in the line.
  const std::string afternoon = FormatLocalStamp(NowLocal());
  clock.nowNs = LocalInstantNs(0, 0, 0);
  book.WriteLog("Deactivating: Sky Pack");
  const std::string midnight = FormatLocalStamp(NowLocal());

  EXPECT_NE(afternoon.find(' '), std::string::npos) << afternoon;
  // At midnight the stamp holds only the date, so it contains no blank.
  EXPECT_EQ(midnight.find(' '), std::string::npos) << "no blank and no time: " << midnight;
  EXPECT_EQ(temp.Read("t.log"),
            afternoon + ", Activating: Sky Pack\r\n" + midnight + ", Deactivating: Sky Pack\r\n");
}

}  // namespace
