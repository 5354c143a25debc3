/*
 * Gives the English weekday of a date by counting days from 1 January 1899 and using that count
 * modulo 7 as an index into a table that starts at Sunday.
 */
#include "door/dialing/weekday.h"

#include <array>
#include <string_view>

namespace cs {

namespace {

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool IsLeapYear(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days before each month in a common year.
constexpr std::array<int, 12> kDaysBeforeMonth{0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};

constexpr std::array<std::string_view, 7> kWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};

}  // namespace

std::string WeekdayName(const Date& date) {
  const int month = date.month, day = date.day;
  long y = date.year < 100 ? date.year + 1900L : date.year;
  long n = 0;
  // Adds whole years from 1899 up to the year before the date's year; a year before 1899 adds
  // nothing, which can leave n negative.
  for (long past = 1899; past < y; ++past) n += IsLeapYear(past) ? 366 : 365;
  n += day - 1;
  // A month outside 1..12 adds no month offset and does not index past the table.
  if (month >= 1 && month <= 12) n += kDaysBeforeMonth[static_cast<std::size_t>(month - 1)];
  if (IsLeapYear(y) && month > 2) n += 1;
  // Keeps the index within 0..6 even when n is negative. Example: 1 January 1900 gives n = 365,
  // and 365 % 7 = 1, which is Monday.
  const long index = ((n % 7) + 7) % 7;
  return std::string(kWeekdays[static_cast<std::size_t>(index)]);
}

}  // namespace cs
