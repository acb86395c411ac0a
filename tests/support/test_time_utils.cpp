// Date-time values: days since 1899-12-30, UTC and local conversions, the log stamp.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "support/os.h"
#include "support/time_utils.h"

namespace {
// Runs the test body under a fixed time zone (a POSIX rule, no zone database needed).
class ZoneGuard {
  static void SetZone(const char* zone) {
#ifdef _WIN32
    // The C runtime reads "name offset [summer name]" and applies its own summer rules.
    _putenv_s("TZ", zone != nullptr ? zone : "");
    _tzset();
#else
    if (zone != nullptr) {
      setenv("TZ", zone, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
#endif
  }

 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    SetZone(zone);
  }
  ~ZoneGuard() { SetZone(had_ ? old_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::string old_;
};

constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr double Hour = 1.0 / 24;
}  // namespace

TEST(TimeUtils, UnixSecondsAndDates) {
  EXPECT_EQ(DateToUnixSecs(25569.0), 0);
  EXPECT_EQ(UnixSecsToDate(86400), 25570.0);
  EXPECT_EQ(UnixSecsToDate(0), UnixEpochDate);
  EXPECT_EQ(UnixSecsToDate(0xFFFFFFFFu), 25569.0 + 4294967295.0 / 86400);

  // Offsets of 1/256 day are exact in binary and fall on half seconds (337.5 s).
  struct Case {
    double value;
    int64_t secs;
  } cases[] = {
      {25569.0 + 1.0 / 256, 338},   // 337.5 -> even 338
      {25569.0 + 3.0 / 256, 1012},  // 1012.5 -> even 1012
      {25569.0 - 1.0 / 256, -338},  // -337.5 -> even -338
      {25570.0, 86400},
      {25569.0 + 1.4 / 86400, 1},
      {25569.0 + 1.6 / 86400, 2},
      {45000.25, (45000 - 25569) * 86400LL + 21600},
  };
  for (const Case& c : cases) EXPECT_EQ(DateToUnixSecs(c.value), c.secs) << c.value;
  for (uint32_t secs : {0u, 1u, 86399u, 1'700'000'000u, 4'000'000'000u}) {
    EXPECT_EQ(DateToUnixSecs(UnixSecsToDate(secs)), secs);
  }
}

TEST(TimeUtils, FileTimesInNanoseconds) {
  EXPECT_EQ(NsToDate(0), UnixEpochDate);
  EXPECT_EQ(NsToDate(129'600'000'000'000), 25570.5);
  EXPECT_EQ(NsToDate(-43'200'000'000'000), 25568.5);
  EXPECT_EQ(DateToNs(25570.5), 129'600'000'000'000);
  // Back from a date-time value: to the nearest millisecond.
  const int64_t ns = 1'600'000'000'123'456'789;
  EXPECT_EQ(DateToNs(NsToDate(ns)), 1'600'000'000'123'000'000);
  EXPECT_EQ(DateToNs(NsToDate(1'600'000'000'999'600'000)), 1'600'000'001'000'000'000);

  // The listing's rule: 2300 or later is unknown. 64-bit nanoseconds end in 2262, so
  // the OS layer hands such times over saturated.
  EXPECT_EQ(ListingDate(INT64_MAX), 0.0);
  EXPECT_EQ(ListingDate(INT64_MIN), 0.0);
  EXPECT_EQ(ListingDate(ns), NsToDate(ns));
  EXPECT_EQ(ListingDate(-1'000'000'000), NsToDate(-1'000'000'000));
}

TEST(TimeUtils, LocalAndUtcThroughTheZoneRules) {
  ZoneGuard zone(CentralEurope);
  // 2021-07-01 (44378) is summer time (+2), 2021-01-15 (44211) winter time (+1).
  struct Case {
    double local;
    double utc;
  } cases[] = {
      {44378.0 + 12 * Hour, 44378.0 + 10 * Hour},
      {44211.0 + 12 * Hour, 44211.0 + 11 * Hour},
      {44211.0 + 0.5 * Hour, 44210.0 + 23.5 * Hour},  // back across midnight
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LocalToUtcDate(c.local), c.utc, 1e-9) << c.local;
    EXPECT_NEAR(UtcToLocalDate(c.utc), c.local, 1e-9) << c.utc;
  }
  // Milliseconds survive both ways.
  const double withMs = 44378.0 + 12 * Hour + 0.123 / 86400;
  EXPECT_EQ(DateToNs(UtcToLocalDate(LocalToUtcDate(withMs))), DateToNs(withMs));
}

TEST(TimeUtils, NowFollowsTheLayersClock) {
  const double before = NsToDate(Os().NowUtcNs()) - 1.0 / 86400;
  const double now = NowUTC();
  EXPECT_GE(now, before);
  EXPECT_LE(now, NsToDate(Os().NowUtcNs()) + 1.0 / 86400);
  ZoneGuard zone(CentralEurope);
  EXPECT_NEAR(NowLocal() - NowUTC(), 1 * Hour, 1 * Hour + 1e-3);  // +1 or +2 hours
  EXPECT_GT(NowLocal() - NowUTC(), 0.9 * Hour);
}

TEST(TimeUtils, LogStampLeavesOutTheTimeAtMidnight) {
  const std::string saved = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, "C");
  struct Case {
    double local;
    const char* stamp;
  } cases[] = {
      {44378.0 + 13 * Hour + 5.0 / 1440 + 9.0 / 86400, "2021-07-01 13:05:09"},
      {44378.0, "2021-07-01"},
      {44378.0 + 1.0 / 86400, "2021-07-01 00:00:01"},
      {36526.0 + 23 * Hour, "2000-01-01 23:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLocalStamp(c.local), c.stamp) << c.local;
  std::setlocale(LC_TIME, saved.c_str());
}
