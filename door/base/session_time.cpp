#include "door/base/session_time.h"

#include <cmath>

namespace cs {

namespace {

constexpr int kSecondsPerDay = 86400;

}  // namespace

std::int32_t NowSeconds(Door& door) {
  const auto now = static_cast<std::int32_t>(std::lround(door.machine.clock.TimeOfDay()));
  return now % kSecondsPerDay;
}

int ElapsedSeconds(Door& door, std::int32_t stamp) {
  std::int32_t now = NowSeconds(door);
  if (stamp > now) now += kSecondsPerDay;  // midnight has passed since the stamp
  return static_cast<int>(now - stamp);
}

}  // namespace cs
