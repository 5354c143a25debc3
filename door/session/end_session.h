#pragma once

#include "door/base/door.h"

namespace cs {

// The end of every session, run once by RunDoor after the session stopped: tells a lost
// carrier from an orderly end, lets the port settle, closes it, shows the credits and logs
// the end.
void EndSession(Door& door);

}  // namespace cs
