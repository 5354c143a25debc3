#pragma once

#include <string_view>

#include "platform/machine.h"

namespace cs {

// Draws a framed, optionally titled and shadowed window straight into the text screen,
// optionally exploding from its centre. The interior is TopRow..BottomRow x LeftCol..RightCol;
// the frame lies one cell outside it.
void MakeWindow(Machine& machine, int TopRow, int LeftCol, int BottomRow, int RightCol,
                int BorderStyle, int FrameFore, int FrameBack, int ExplodeDelay, int Shadow,
                int TitleColour, std::string_view Title, int VideoPage, int FastWrite);

}  // namespace cs
