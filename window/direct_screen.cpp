#include "window/direct_screen.h"

#include <algorithm>

namespace cs {

void DirectWrite(Machine& machine, int row, int col, std::string_view text, std::uint8_t attr,
                 int fast_write) {
  if (text.empty()) return;
  if (fast_write == 0) machine.clock.WaitFineUnits(static_cast<int>(text.size()));
  machine.screen.WriteText(row, col, text, attr);
}

void DirectAttrRect(Machine& machine, int top, int left, int bottom, int right, std::uint8_t attr,
                    int fast_write) {
  if (bottom < top || right < left) return;
  if (fast_write == 0) machine.clock.WaitFineUnits((bottom - top + 1) * (right - left + 1));
  machine.screen.SetAttrRect(top, left, bottom, right, attr);
}

std::uint8_t ColourPairAttr(int fg, int bg) {
  int attr = (bg & 15) * 16 + (fg & 15);
  if (fg & 16) attr |= 128;
  return static_cast<std::uint8_t>(attr & 0xFF);
}

}  // namespace cs
