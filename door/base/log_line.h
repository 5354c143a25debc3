#pragma once

#include <string>

#include "door/base/door.h"

namespace cs {

// Appends the text and CR LF to cs.log in the door's folder; silently does nothing when the
// log does not exist or cannot be opened. Control characters in the text are written in caret
// notation (^M, ^[), never raw.
void LogLine(Door& door, const std::string& text);

// hh:mm:ss and mm-dd-yyyy of the machine's clock, as the log writes them.
std::string ClockTimeText(Door& door);
std::string ClockDateText(Door& door);

}  // namespace cs
