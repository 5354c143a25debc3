#pragma once

#include <string>

#include "platform/clock.h"

namespace cs {

// The English name of the weekday of a date ("Sunday" .. "Saturday"). A year below 100 is
// taken as 19xx. Days are counted from 1 January 1899, a Sunday.
std::string WeekdayName(const Date& date);

}  // namespace cs
