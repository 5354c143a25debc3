#pragma once

#include <string_view>

#include "platform/machine.h"

namespace cs {

// Border styles: the characters of the frame.
inline constexpr int kBorderNone = 0;             // blanks in the frame colours
inline constexpr int kBorderSingle = 1;           // single line all round
inline constexpr int kBorderDouble = 2;           // double line all round
inline constexpr int kBorderDoubleSides = 3;      // double sides, single top and bottom
inline constexpr int kBorderDoubleTopBottom = 4;  // single sides, double top and bottom

// Shadows other than a shade character in an attribute (any positive value).
inline constexpr int kShadowNone = 0;
inline constexpr int kShadowBlackLowerLeft = -1;  // attribute 0 on the cells, lower left
inline constexpr int kShadowDarkLowerLeft = -2;   // dark grey on black, lower left
inline constexpr int kShadowDarkLowerRight = -3;  // dark grey on black, lower right

// Title colour that leaves the bracketed title in the frame colours.
inline constexpr int kTitleInFrameColours = -1;

// What a window looks like and where it stands. The interior is TopRow..BottomRow x
// LeftCol..RightCol (1-based); the frame lies one cell outside it and a shadow two columns and
// one row further. Nothing is clipped: the caller keeps frame and shadow on the screen.
struct WindowDescription {
  int TopRow = 1;
  int LeftCol = 1;
  int BottomRow = 1;
  int RightCol = 1;
  int BorderStyle = kBorderNone;  // 0..4; anything else draws as 0
  int FrameFore = 7;              // frame and interior foreground, 0..15 (+16 blinks)
  int FrameBack = 0;              // frame and interior background, 0..7
  // 0 draws at once; positive grows from the centre pausing this many horizontal retraces
  // after each step; negative grows without pausing.
  int ExplodeDelay = 0;
  int Shadow = kShadowNone;  // positive: shade characters in that attribute
  // kTitleInFrameColours, a foreground 0..31 on FrameBack, or 32 and up: a whole attribute.
  int TitleColour = kTitleInFrameColours;
  std::string_view Title;  // set into the top border when it fits; empty for none
  int VideoPage = 0;       // the text screen has one page
  int FastWrite = 0;       // 0: every write waits for the display's retrace
};

// Draws the window straight into the text screen and hides the cursor. It keeps no record of
// the window and saves nothing of what lay beneath.
void MakeWindow(Machine& machine, const WindowDescription& window);

}  // namespace cs
