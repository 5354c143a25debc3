#pragma once

#include "door/base/door.h"

namespace cs {

// The sysop's hot keys: Alt-C chat, Alt-H hang up, Alt-A one minute more, Alt-S one minute
// less, Alt-X return the caller to the BBS.
//
// How they are trapped: the keyboard keeps every key in its queue. While the keys are armed
// (from the start of a refresh of the status line, which then waits for the next clock tick,
// until the end of that refresh), a hot key that reaches the head of the queue is taken out
// and its action runs at once, in the middle of whatever wait called the refresh. Disarmed,
// a hot key is left in the queue and reads as an ordinary two-byte key. Only a refresh made
// while the caller's time runs arms and disarms; chat stops the time, so inside chat the keys
// stay armed and act whenever chat (or anything it opens) polls the keyboard.
//
// While a key's action runs, that key does not start it again: pressed meanwhile, it is taken
// and remembered, and its action runs once more when the first has ended, unless the keys
// were disarmed in between (which forgets it).

void ArmHotKeys(Door& door);
void DisarmHotKeys(Door& door);

// Runs the actions of the armed hot keys waiting at the head of the keyboard queue.
void ServiceHotKeys(Door& door);

}  // namespace cs
