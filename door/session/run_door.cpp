#include "door/session/end_session.h"
#include "door/session/session.h"

namespace cs {

void RunDoor(Door& door) { EndSession(door); }

}  // namespace cs
