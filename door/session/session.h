#pragma once

#include "door/base/door.h"

namespace cs {

// Runs one whole session for the caller, from start-up to EndSession (which throws
// SessionEnded: the only way this returns).
[[noreturn]] void RunDoor(Door& door);

}  // namespace cs
