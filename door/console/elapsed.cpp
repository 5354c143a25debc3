#include <cmath>

#include "door/console/input.h"

namespace cs {

std::int32_t NowSeconds(Door& door) {
  return static_cast<std::int32_t>(std::lround(door.machine.clock.TimeOfDay()));
}

int ElapsedSeconds(Door& door, std::int32_t stamp) {
  std::int32_t now = NowSeconds(door);
  if (stamp > now) now += 86400;  // midnight has passed since the stamp
  return static_cast<int>(now - stamp);
}

}  // namespace cs
