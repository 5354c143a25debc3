#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace cs {

// Direct writes into video memory, as both programs make them for windows and the status band.
// With fast_write 0 every character waits for the display's horizontal retrace before it is
// stored (no snow on CGA cards); the waits are taken as one pause of that many retrace periods
// per write, which costs the same time without a clock call per character.
void DirectWrite(Machine& machine, int row, int col, std::string_view text, std::uint8_t attr,
                 int fast_write);

// Rewrites only the attribute bytes of a rectangle (the characters stay), under the same
// retrace rule, one retrace per cell.
void DirectAttrRect(Machine& machine, int top, int left, int bottom, int right, std::uint8_t attr,
                    int fast_write);

// The attribute byte of a colour pair: background (mod 16) * 16 + foreground (mod 16), plus
// 128 when the foreground carries the blink value 16.
std::uint8_t ColourPairAttr(int fg, int bg);

}  // namespace cs
