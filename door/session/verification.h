#pragma once

#include <string_view>

#include "door/base/door.h"
#include "door/base/exit_info_record.h"

namespace cs {

// After the call-back has connected: the session password and the BBS log-on password, three
// tries each, then the validated record is written back. Returns only after success on a
// local call (the caller goes back to the BBS on the same call); every failure, and a
// long-distance success, which hangs up, ends the session.
void VerifyCaller(Door& door);

// Toggles user flags by pairs of digits: flag set 1-4, then flag 1-8 (bit 0-7 of the set's
// byte). An odd last digit is ignored; a pair naming a set or flag out of range, or holding
// anything but digits, is skipped.
void ApplyFlagChanges(ExitInfoRecord& record, std::string_view pairs);

}  // namespace cs
