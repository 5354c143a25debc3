#pragma once

#include <string>
#include <string_view>

namespace cs {

// The text with every control character (0-31 and 127) shown in caret notation: CR as ^M,
// LF as ^J, ESC as ^[, DEL as ^?. Outside text that goes into a log or onto a terminal line
// passes through here, so it can neither start a line of its own nor drive the terminal.
std::string VisibleControls(std::string_view text);

}  // namespace cs
