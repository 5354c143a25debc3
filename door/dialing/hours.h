#pragma once

#include <string>

#include "door/base/door.h"

namespace cs {

// Whether `hour` lies in the window from `start` to `end` (the first hour no longer inside;
// 25 stands for midnight at the end of the day). An end below the start runs past midnight.
bool InDialWindow(int hour, int start, int end);

// The hour field of the machine's time of day, 0 to 23.
int CurrentHour(Door& door);

// An hour as the caller sees it: one leading blank, no leading zero (6 gives " 6").
std::string HourText(int hour);

// The introduction's line for the long-distance window, an end above 24 shown one less:
// "  Long distance calls are made from 23:00 to 6:00."
std::string LongDistanceHoursLine(int start, int end);

// The refusals' window text, an end of exactly 25 shown as 24: " 23:00 to 6:00 daily."
std::string DailyHoursText(int start, int end);

}  // namespace cs
