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

// What the dial decision settled.
struct DialDecision {
  std::string dial_number;          // as the modem dials it: 555-1234, 1-555-1234, 1-314-...
  bool long_distance_call = false;  // the call counts as long distance or toll
  // The working mode the decision ended in: CSPHONE.CTL may lower Absolute to Partial Control.
  setting::DialControlUsage dial_control_usage = setting::DialControlUsage::None;
};

// Settles how `number` (formatted, 314-555-1234) is dialed under the DialControlUsage setting,
// or a refusal ends the session.
DialDecision MakeDialDecision(Door& door, const std::string& number,
                              setting::DialControlUsage dial_control_usage);

// The refusals; each shows its text, logs, waits 2 seconds and ends the session.
// A long-distance call is refused by an LOF line of CSPHONE.CTL (worded for the caller's area
// code) or by the rules.
enum class RefusedBy { ControlFile, Rules };
[[noreturn]] void RefuseLongDistance(Door& door, RefusedBy refused_by);
[[noreturn]] void RefuseToll(Door& door);
[[noreturn]] void RefuseOutOfRange(Door& door);

}  // namespace cs
