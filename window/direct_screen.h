#pragma once

#include <string_view>

#include "platform/machine.h"
#include "platform/screen_colours.h"

namespace cs {

// Direct writes into video memory, as both programs make them for windows and the status band.
// Without fast_write every character waits for the display's horizontal retrace before it is
// stored (no snow on CGA cards); the waits are taken as one pause of that many retrace periods
// per write, which costs the same time without a clock call per character.
void DirectWrite(Machine& machine, int row, int col, std::string_view text, Attr attr,
                 bool fast_write);

// Rewrites only the attribute bytes of a rectangle (the characters stay), under the same
// retrace rule, one retrace per cell.
void DirectAttrRect(Machine& machine, const Rect& rect, Attr attr, bool fast_write);

}  // namespace cs
