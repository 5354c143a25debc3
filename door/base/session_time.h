#pragma once

#include <cstdint>

#include "door/base/door.h"

namespace cs {

// Whole seconds of the time of day, rounded.
std::int32_t NowSeconds(Door& door);
// Seconds from `stamp` to now; a day is added when midnight has passed.
int ElapsedSeconds(Door& door, std::int32_t stamp);

}  // namespace cs
