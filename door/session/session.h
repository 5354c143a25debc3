#pragma once

#include "door/base/door.h"

namespace cs {

// Runs one whole session for the caller, from start-up to EndSession (which throws
// SessionEnded: the only way this returns). Any other exception that escapes a phase is
// logged as an internal error and the session ends through EndSession all the same.
[[noreturn]] void RunDoor(Door& door);

}  // namespace cs
