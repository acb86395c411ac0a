#include "support/time_utils.h"

#include <cmath>
#include <ctime>

#include "support/os.h"

namespace {
constexpr int64_t MsPerDay = 86400000;
constexpr int64_t NsPerMs = 1000000;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Milliseconds since 1970 of a date-time value, to the nearest one.
int64_t DateToUnixMs(double value) {
  return std::llround((value - UnixEpochDate) * static_cast<double>(MsPerDay));
}

double UnixMsToDate(int64_t ms) {
  // Whole days and the time of day are converted apart so that the fraction keeps
  // its precision.
  const int64_t days = FloorDiv(ms, MsPerDay);
  const int64_t rest = ms - days * MsPerDay;
  return UnixEpochDate + static_cast<double>(days) +
         static_cast<double>(rest) / static_cast<double>(MsPerDay);
}

// Reads a date-time value's calendar fields as they stand (no time zone involved).
bool DateToTm(double value, std::tm& tm, int64_t& msOfSecond) {
  const int64_t ms = DateToUnixMs(value);
  const time_t secs = static_cast<time_t>(FloorDiv(ms, 1000));
  msOfSecond = ms - static_cast<int64_t>(secs) * 1000;
#ifdef _WIN32
  return gmtime_s(&tm, &secs) == 0;
#else
  return gmtime_r(&secs, &tm) != nullptr;
#endif
}
}  // namespace

double UnixSecsToDate(uint32_t secs) { return secs / 86400.0 + UnixEpochDate; }

int64_t DateToUnixSecs(double value) {
  // nearbyint under the default rounding mode: to nearest, halves to even.
  return static_cast<int64_t>(std::nearbyint((value - UnixEpochDate) * 86400.0));
}

double NsToDate(int64_t unixNs) {
  const int64_t days = FloorDiv(unixNs, MsPerDay * NsPerMs);
  const int64_t rest = unixNs - days * MsPerDay * NsPerMs;
  return UnixEpochDate + static_cast<double>(days) +
         static_cast<double>(rest) / static_cast<double>(MsPerDay * NsPerMs);
}

double ListingDate(int64_t unixNs) {
  if (unixNs == INT64_MAX || unixNs == INT64_MIN) return 0.0;
  const double value = NsToDate(unixNs);
  return value >= Year2300Date ? 0.0 : value;
}

int64_t DateToNs(double value) { return DateToUnixMs(value) * NsPerMs; }

double NowUTC() { return UnixMsToDate(FloorDiv(Os().NowUtcNs(), NsPerMs)); }

double LocalToUtcDate(double local) {
  std::tm tm{};
  int64_t ms = 0;
  if (!DateToTm(local, tm, ms)) return local;
  tm.tm_isdst = -1;  // let the zone rules decide whether summer time applies
  const time_t utc = mktime(&tm);
  if (utc == static_cast<time_t>(-1) && tm.tm_year != 69) return local;
  return UnixMsToDate(static_cast<int64_t>(utc) * 1000 + ms);
}

double UtcToLocalDate(double utc) {
  const int64_t ms = DateToUnixMs(utc);
  const time_t secs = static_cast<time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &secs) != 0) return utc;
  const int64_t localSecs = static_cast<int64_t>(_mkgmtime(&tm));
#else
  if (localtime_r(&secs, &tm) == nullptr) return utc;
  const int64_t localSecs = static_cast<int64_t>(timegm(&tm));
#endif
  return UnixMsToDate(localSecs * 1000 + (ms - static_cast<int64_t>(secs) * 1000));
}

double NowLocal() { return UtcToLocalDate(NowUTC()); }

std::string FormatLocalStamp(double local) {
  std::tm tm{};
  int64_t ms = 0;
  if (!DateToTm(local, tm, ms)) return std::string();
  char buffer[128];
  const bool midnight = tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0 && ms == 0;
  // ISO 8601: the same in every locale, and sorted as text it is sorted by time.
  const size_t len =
      std::strftime(buffer, sizeof buffer, midnight ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(buffer, len);
}
