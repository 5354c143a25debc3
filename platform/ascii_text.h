#pragma once

// The text rules every part shares: upper case (a to z only; code page 437 letters and every
// other byte stay as they are) and blanks trimmed.

#include <string>
#include <string_view>

namespace cs {

std::string UpperCase(std::string_view text);

// The text without the blanks at its start and its end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace cs
