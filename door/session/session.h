#pragma once

#include <functional>

#include "door/base/door.h"

namespace cs {

// Runs one whole session for the caller, from start-up to its end.
void RunDoor(Door& door);

// The session's one frame, around the phases given (the whole session above; tests run a
// single phase through it): the phases run until they return or throw SessionStop; any other
// exception is logged as an internal error. Then the end (EndSession) runs, once, whatever
// way the phases left.
void RunDoor(Door& door, const std::function<void()>& phases);

}  // namespace cs
