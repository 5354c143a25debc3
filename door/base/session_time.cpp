/*
 * Turns the machine's clock into whole seconds of the day and measures seconds elapsed since such
 * a stamp.
 */
#include "door/base/session_time.h"

#include <cmath>

namespace cs {

std::int32_t NowSeconds(Door& door) {
  // Rounding to the nearest second can reach a full day's seconds, which the modulo below wraps to
  // 0.
  const auto now = static_cast<std::int32_t>(std::lround(door.machine.clock.TimeOfDay()));
  return now % kSecondsPerDay;
}

int ElapsedSeconds(Door& door, std::int32_t stamp) {
  return static_cast<int>(SecondsSince(stamp, NowSeconds(door)));
}

}  // namespace cs
