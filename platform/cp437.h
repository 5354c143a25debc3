#pragma once

#include <string>
#include <string_view>

namespace cs {

// The Unicode code point of each code page 437 glyph (as the PC's screen shows it; 0..31
// are the PC's graphic symbols).
char32_t Cp437ToUnicode(unsigned char c);
// UTF-8 for a code page 437 text (the bytes 0..31 and 127 pass through as controls).
std::string Cp437ToUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace cs
