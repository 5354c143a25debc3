/*
 * Hour arithmetic for the dial windows and their display, using whole hours from the machine
 * clock.
 */
#include "door/dialing/hours.h"

#include <cmath>

namespace cs {

bool InDialWindow(int hour, int start, int end) {
  // With start 23 and end 6, hours 23 and 0 to 5 are inside; equal ends give an empty window.
  if (end < start) return hour >= start || hour <= end - 1;  // runs past midnight
  return hour >= start && hour <= end - 1;
}

int CurrentHour(Door& door) {
  const double t = door.machine.clock.TimeOfDay();
  return static_cast<int>(std::floor(t / 3600.0)) % 24;
}

std::string HourText(int hour) { return NumberText(hour); }

std::string LongDistanceHoursLine(int start, int end) {
  const int shown_end = end > 24 ? end - 1 : end;
  return "  Long distance calls are made from" + HourText(start) + ":00 to" + HourText(shown_end) +
         ":00.";
}

std::string DailyHoursText(int start, int end) {
  const int shown_end = end == 25 ? 24 : end;
  return HourText(start) + ":00" + " to" + HourText(shown_end) + ":00 daily.";
}

}  // namespace cs
