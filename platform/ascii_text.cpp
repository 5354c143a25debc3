/*
 * Applies UpperAscii's a-to-z rule to whole texts for upper-casing and caseless comparison, and
 * trims blanks.
 */
#include "platform/ascii_text.h"

#include <algorithm>

namespace cs {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperAscii(x) == UpperAscii(y);
         });
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Only blanks, or empty text, gives an empty view. Otherwise "  ab " gives first 2 and last 3,
  // so a length of 2.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace cs
