#pragma once

#include "door/base/door.h"

namespace cs {

// The session driver's own phases, in the order RunDoor takes them. Each returns to let the
// session go on, or ends it.

// Relocation test for callers whose screen is short or who asked for no ANSI; a caller who
// sees trouble is sent back with advice.
void TerminalTest(Door& door);
// Shows the welcome file (.ANS for ANSI callers when there is one, else .ASC), if any.
void ShowWelcomeFile(Door& door);
// A caller whose number is barred leaves with security level 0 and his numbers stored.
[[noreturn]] void LockOutCaller(Door& door);
// A caller at the local console has seen all there is; nothing is dialled.
[[noreturn]] void LocalStop(Door& door);
// Breaks the caller's line before the call-back.
void HangUpForCallBack(Door& door);

}  // namespace cs
