// Date-time values: days since 1899-12-30 00:00 with the time of day as the fraction
// (1970-01-01 is 25569). Activation stamps are whole Unix seconds instead.
#pragma once

#include <cstdint>
#include <string>

constexpr double UnixEpochDate = 25569.0;

double UnixSecsToDate(uint32_t secs);  // secs / 86400 + 25569
int64_t DateToUnixSecs(double value);  // rounded to nearest, halves to even
double NowUTC();                       // current UTC date-time, ms included
double NsToDate(int64_t unixNs);       // file time (UTC ns) to a date-time value
// 2300-01-01 00:00. A listing reports a file time of that year or later as 0 (unknown).
constexpr double Year2300Date = 146099.0;
// NsToDate, or 0 from the year 2300 on. The OS layer saturates a file time beyond what
// 64-bit nanoseconds hold (after 2262) to INT64_MAX; that, too, gives 0.
double ListingDate(int64_t unixNs);
int64_t DateToNs(double value);       // and back, to the nearest millisecond
double LocalToUtcDate(double local);  // through the system's time zone rules
double UtcToLocalDate(double utc);
double NowLocal();
// The log book's stamp: the date as YYYY-MM-DD, a blank and the time as HH:MM:SS; the
// blank and the time are left out at exactly midnight.
std::string FormatLocalStamp(double local);
