/*
 * Tests WeekdayName on a table of dates that includes 1900 and 2100, which are not leap years, and
 * 2000, which is. The table also shows that year 90 gives the same weekday as 1990.
 */
#include "door/dialing/weekday.h"

#include <gtest/gtest.h>

namespace cs {
namespace {

TEST(WeekdayName, DatesTable) {
  struct Case {
    // Listed month, day, year, but Date is built year, month, day below.
    int month, day, year;
    const char* name;
  };
  const Case cases[] = {
      {1, 1, 1899, "Sunday"},     {12, 10, 1990, "Monday"}, {3, 1, 2000, "Wednesday"},
      {3, 1, 1900, "Thursday"},   {7, 4, 90, "Wednesday"},  {7, 4, 1990, "Wednesday"},
      {2, 29, 2024, "Thursday"},  {12, 31, 1999, "Friday"}, {1, 1, 2000, "Saturday"},
      {12, 15, 1990, "Saturday"}, {12, 16, 1990, "Sunday"}, {2, 28, 2100, "Sunday"},
      {3, 1, 2100, "Monday"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WeekdayName(Date{c.year, c.month, c.day}), c.name)
        << c.month << "/" << c.day << "/" << c.year;
}

}  // namespace
}  // namespace cs
