#pragma once

// What a screen or a line showed, as text, and the questions every test asks of it: was a
// text seen, were these texts seen in this order, how often was a text seen.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_colours.h"
#include "platform/text_screen.h"

namespace cs::testing {

// Bytes sent to an ANSI terminal without their control sequences (ESC [ ... final byte).
inline std::string WithoutEscapes(std::string_view sent) {
  std::string out;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b' && i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !(sent[i] >= 0x40 && sent[i] <= 0x7e)) ++i;
      continue;
    }
    out += sent[i];
  }
  return out;
}

inline bool SeenIn(std::string_view shown, std::string_view text) {
  return shown.find(text) != std::string_view::npos;
}

// How often `text` occurs in what was shown (overlapping occurrences count).
inline int TimesSeenIn(std::string_view shown, std::string_view text) {
  int n = 0;
  for (std::size_t at = shown.find(text); at != std::string_view::npos;
       at = shown.find(text, at + 1))
    ++n;
  return n;
}

// The first of `texts` that was not seen after the one before it; empty when all were seen in
// order.
inline std::string FirstNotSeenInOrder(std::string_view shown,
                                       const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const auto& text : texts) {
    const std::size_t found = shown.find(text, at);
    if (found == std::string_view::npos) return text;
    at = found + text.size();
  }
  return {};
}

// The characters of a row from `from` to the column `to_col` (1-based, inclusive).
inline std::string Chars(const TextScreen& s, Position from, int to_col) {
  std::string out;
  for (int c = from.col; c <= to_col; ++c) out += static_cast<char>(s.At(from.row, c).ch);
  return out;
}

}  // namespace cs::testing
