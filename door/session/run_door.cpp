#include "door/session/end_session.h"
#include "door/session/session.h"
#include "door/session/start_up.h"

namespace cs {

void RunDoor(Door& door) {
  StartUp(door);
  AlreadyValidatedCheck(door);
  StartOfSession(door);
  EndSession(door);
}

}  // namespace cs
