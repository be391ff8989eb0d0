/*
 * Converts between whole seconds since 1970-01-01 UTC and proleptic Gregorian calendar text.
 * UtcText splits the seconds into a day number and a second of the day, turns the day into a date
 * with DateOfDay and prints it. LocalTimeAsUtc checks and reads a fixed-width local time and an
 * offset, turns them into seconds with DayOfDate, takes off the offset and hands the result to
 * UtcText, so both results pass one range check and one format.
 */
#include "core/DateTime.h"

#include <cstdio>

namespace vxa {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 0001-01-01 to 1970-01-01, and from 1970-01-01 to 10000-01-01.
constexpr std::int64_t kDaysBefore1970 = 719162;
constexpr std::int64_t kDaysTo10000 = 2932897;

struct CivilDate {
  std::int64_t year;
  unsigned month, day;
};

// The proleptic Gregorian date of a day counted from 1970-01-01 (H. Hinnant's civil_from_days).
CivilDate DateOfDay(std::int64_t days) {
  days += 719468;  // from 0000-03-01, so that a leap day ends each year
  // Floor division, so a negative day falls in the earlier era; 146097 is the number of days in a
  // 400-year Gregorian cycle.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March (0) to February (11): day 0 gives 0, and day 306 gives (1530 + 2) /
  // 153 = 10, January.
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const unsigned day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const unsigned month =
      static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February close the March-based year, so they belong to the next calendar year.
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The day counted from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DayOfDate(std::int64_t year, unsigned month, unsigned day) {
  // Worked case 1970-01-01: year becomes 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
  // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The decimal digits of text[at, at + count) as a number, or -1 when one is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  if (text.size() < at + count) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(int year, int month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12 because it indexes the table directly, which is why the
  // caller tests the month range first.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string LocalTimeAsUtc(std::string_view localTime, std::string_view offset) {
  // YYYY-MM-DD HH:MM:SS, the date's separators '-' or ':'.
  const auto dateSeparator = [](char c) { return c == '-' || c == ':'; };
  if (localTime.size() != 19 || !dateSeparator(localTime[4]) || !dateSeparator(localTime[7]) ||
      localTime[10] != ' ' || localTime[13] != ':' || localTime[16] != ':')
    return {};
  const int year = Digits(localTime, 0, 4), month = Digits(localTime, 5, 2),
            day = Digits(localTime, 8, 2), hour = Digits(localTime, 11, 2),
            minute = Digits(localTime, 14, 2), second = Digits(localTime, 17, 2);
  // Second 60 is accepted and carries into the next minute, so 23:59:60 prints as 00:00:00 of the
  // next day; short-circuit evaluation keeps a bad month away from DaysInMonth.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > DaysInMonth(year, month) || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return {};
  int offsetMinutes = 0;
  if (offset != "Z") {
    const int offsetHours = Digits(offset, 1, 2), offsetRest = Digits(offset, 4, 2);
    if (offset.size() != 6 || (offset[0] != '+' && offset[0] != '-') || offset[3] != ':' ||
        offsetHours < 0 || offsetHours > 23 || offsetRest < 0 || offsetRest > 59)
      return {};
    // Example: "+02:00" gives 120, so 2024-05-06 09:08:09 local becomes 07:08:09 UTC once 7200
    // seconds are taken off below.
    offsetMinutes = (offset[0] == '-' ? -1 : 1) * (offsetHours * 60 + offsetRest);
  }
  const std::int64_t local =
      DayOfDate(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kSecondsPerDay +
      hour * 3600 + minute * 60 + second;
  // An offset can carry a valid local time out of years 1 to 9999 (9999-12-31 23:00:00 at -02:00),
  // and UtcText then returns empty.
  return UtcText(local - std::int64_t{offsetMinutes} * 60);
}

std::string UtcText(std::int64_t unixSeconds) {
  // Division truncates toward zero, so -1 gives days 0 and seconds -1; the correction below makes
  // that day -1 at 86399 seconds, 1969-12-31 23:59:59.
  std::int64_t days = unixSeconds / kSecondsPerDay;
  std::int64_t seconds = unixSeconds % kSecondsPerDay;
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --days;
  }
  if (days < -kDaysBefore1970 || days >= kDaysTo10000) return {};
  const CivilDate date = DateOfDay(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld UTC",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace vxa
