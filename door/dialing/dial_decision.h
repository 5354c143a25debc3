#pragma once

#include <string>

#include "door/base/door.h"
#include "door/dialing/dial_control.h"

namespace cs {

// The cost rules as they stand now: settings after the weekend release, the current hour.
DialRules CurrentDialRules(Door& door);

// "  COULD this be a toll or long distance call? ..." with the inactivity limit in force;
// true for Y. ENTER counts as N; a time-out or lost carrier ends the session.
bool AskCouldBeToll(Door& door);

// Settles how `number` (formatted, 314-555-1234) is dialed: `dial_number` and
// `long_distance_call` come back, or a refusal ends the session. `dial_control_usage` is the
// DialControlUsage setting; CSPHONE.CTL may lower it to Partial Control.
void MakeDialDecision(Door& door, const std::string& number, int& dial_control_usage,
                      std::string& dial_number, bool& long_distance_call);

// The refusals; each shows its text, logs, waits 2 seconds and ends the session.
// `area_code_wording`: the refusal of an LOF line in CSPHONE.CTL.
[[noreturn]] void RefuseLongDistance(Door& door, bool area_code_wording);
[[noreturn]] void RefuseToll(Door& door);
[[noreturn]] void RefuseOutOfRange(Door& door);

}  // namespace cs
