#pragma once

#include <optional>
#include <string_view>

#include "platform/machine.h"
#include "platform/screen_colours.h"

namespace cs {

// The characters of the frame.
enum class BorderStyle {
  None,             // blanks in the frame colours
  Single,           // single line all round
  Double,           // double line all round
  DoubleSides,      // double sides, single top and bottom
  DoubleTopBottom,  // single sides, double top and bottom
};

// What lies two columns and one row beyond the frame.
enum class ShadowStyle {
  None,
  Shade,           // shade characters in the shadow's own attribute
  BlackLowerLeft,  // the cells' attributes set to black on black, lower left
  DarkLowerLeft,   // the cells' attributes set to dark grey on black, lower left
  DarkLowerRight,  // the same, lower right
};

struct WindowShadow {
  ShadowStyle style = ShadowStyle::None;
  Attr shade{};  // the shade characters' colours (ShadowStyle::Shade only)
};

// How the window appears: drawn at once, or grown from its centre, pausing `pause`
// horizontal retraces after each step (0: no pause).
struct Opening {
  bool grow = false;
  int pause = 0;
};
inline constexpr Opening kOpenAtOnce{};
constexpr Opening Exploding(int pause) { return {true, pause}; }

// A window's look, apart from where it stands and its title's text.
struct WindowLook {
  BorderStyle Border = BorderStyle::None;
  Attr Frame{};  // frame and interior
  WindowShadow Shadow{};
  // The title's colours; none leaves the bracketed title in the frame colours.
  std::optional<Attr> TitleColour;
  Opening ExplodeDelay{};
};

// What a window looks like and where it stands. The interior is the rectangle Interior; the
// frame lies one cell outside it and a shadow two columns and one row further. Nothing is
// clipped: the caller keeps frame and shadow on the screen.
struct WindowDescription {
  Rect Interior;
  WindowLook Look;
  std::string_view Title;  // set into the top border when it fits; empty for none
  int VideoPage = 0;       // the text screen has one page
  bool FastWrite = false;  // false: every write waits for the display's retrace
};

// Draws the window straight into the text screen and hides the cursor. It keeps no record of
// the window and saves nothing of what lay beneath.
void MakeWindow(Machine& machine, const WindowDescription& window);

}  // namespace cs
