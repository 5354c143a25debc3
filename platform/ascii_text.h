#pragma once

// The text rules every part shares: upper case (a to z only; code page 437 letters and every
// other byte stay as they are, whatever the locale) and blanks trimmed.

#include <string>
#include <string_view>

namespace cs {

// The character upper-cased: a to z become A to Z, every other byte stays as it is.
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text);

// True when the texts are the same but for the case of a to z ("cs.cfg" and "CS.CFG").
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The text without the blanks at its start and its end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace cs
