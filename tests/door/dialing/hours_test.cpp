#include "door/dialing/hours.h"

#include <gtest/gtest.h>

namespace cs {
namespace {

struct WindowCase {
  int start, end, hour;
  bool inside;
};

TEST(InDialWindow, HoursInsideAndOutside) {
  const WindowCase cases[] = {
      // Across midnight: 23, 0 .. 5 inside.
      {23, 6, 22, false},
      {23, 6, 23, true},
      {23, 6, 0, true},
      {23, 6, 5, true},
      {23, 6, 6, false},
      // Within the day; the end hour is no longer inside.
      {8, 17, 7, false},
      {8, 17, 8, true},
      {8, 17, 16, true},
      {8, 17, 17, false},
      // A released weekend (0 to 25) takes in the whole day; so does an end of 24.
      {0, 25, 0, true},
      {0, 25, 12, true},
      {0, 25, 23, true},
      {0, 24, 23, true},
      // An empty window.
      {5, 5, 4, false},
      {5, 5, 5, false},
      {5, 5, 6, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InDialWindow(c.hour, c.start, c.end), c.inside)
        << "window " << c.start << " to " << c.end << ", hour " << c.hour;
}

TEST(HourTexts, BlankBeforeEachHourAndTheEndOfDayShownAs24) {
  EXPECT_EQ(HourText(6), " 6");
  EXPECT_EQ(HourText(23), " 23");
  EXPECT_EQ(HourText(0), " 0");

  EXPECT_EQ(LongDistanceHoursLine(23, 6), "  Long distance calls are made from 23:00 to 6:00.");
  EXPECT_EQ(LongDistanceHoursLine(0, 25), "  Long distance calls are made from 0:00 to 24:00.");
  EXPECT_EQ(LongDistanceHoursLine(0, 24), "  Long distance calls are made from 0:00 to 24:00.");

  EXPECT_EQ(DailyHoursText(23, 6), " 23:00 to 6:00 daily.");
  EXPECT_EQ(DailyHoursText(0, 25), " 0:00 to 24:00 daily.");
  EXPECT_EQ(DailyHoursText(0, 24), " 0:00 to 24:00 daily.");
}

}  // namespace
}  // namespace cs
