/*
 * Stores text or attributes straight into the screen, first pausing one fine clock unit per cell
 * unless fast_write is set; empty text and inverted rectangles return before any pause.
 */
#include "window/direct_screen.h"

namespace cs {

void DirectWrite(Machine& machine, int row, int col, std::string_view text, Attr attr,
                 bool fast_write) {
  if (text.empty()) return;
  if (!fast_write) machine.clock.WaitFineUnits(static_cast<int>(text.size()));
  machine.screen.WriteText(row, col, text, attr);
}

void DirectAttrRect(Machine& machine, const Rect& rect, Attr attr, bool fast_write) {
  if (rect.bottom < rect.top || rect.right < rect.left) return;
  // A rectangle of rows 2 to 4 and columns 10 to 19 waits 3 * 10 = 30 units.
  if (!fast_write)
    machine.clock.WaitFineUnits((rect.bottom - rect.top + 1) * (rect.right - rect.left + 1));
  machine.screen.SetAttrRect(rect, attr);
}

}  // namespace cs
