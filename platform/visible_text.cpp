/*
 * Rewrites each control byte as a caret pair and passes other bytes through.
 */
#include "platform/visible_text.h"

namespace cs {

std::string VisibleControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32) {
      out += '^';
      // Adding 64 maps 0..31 onto '@'..'_', so 13 becomes 'M'.
      out += static_cast<char>(c + 64);
    } else if (c == 127) {
      out += "^?";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace cs
