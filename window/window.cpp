#include "window/window.h"

#include <algorithm>
#include <string>

#include "window/direct_screen.h"

namespace cs {

namespace {

// Character codes of the five border styles: corners, horizontal and vertical lines.
struct Border {
  char top_left, horizontal_top, top_right;
  char vertical;
  char bottom_left, horizontal_bottom, bottom_right;
};

constexpr char C(int code) { return static_cast<char>(code); }

constexpr Border kBorders[5] = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {C(218), C(196), C(191), C(179), C(192), C(196), C(217)},
    {C(201), C(205), C(187), C(186), C(200), C(205), C(188)},
    {C(214), C(196), C(183), C(186), C(211), C(196), C(189)},
    {C(213), C(205), C(184), C(179), C(212), C(205), C(190)},
};

constexpr char kShadeChar = C(176);

struct Box {
  int left, right, top, bottom;
  friend bool operator==(const Box&, const Box&) = default;
};

struct WindowLook {
  const Border& border;
  std::uint8_t frame_attr;
  int frame_back;
  int shadow;
  int title_colour;
  std::string_view title;
  int fast_write;
};

void DrawShadow(Machine& m, const Box& b, int w, const WindowLook& look) {
  const int fw = look.fast_write;
  if (look.shadow > 0) {
    const auto attr = static_cast<std::uint8_t>(look.shadow & 0xFF);
    const std::string side(2, kShadeChar);
    for (int row = b.top; row <= b.bottom + 1; ++row)
      DirectWrite(m, row, b.left - 3, side, attr, fw);
    DirectWrite(m, b.bottom + 2, b.left - 3, std::string(std::max(w + 2, 0), kShadeChar), attr, fw);
  } else if (look.shadow == -1 || look.shadow == -2) {
    const std::uint8_t attr = look.shadow == -1 ? 0 : 8;
    DirectAttrRect(m, b.top, b.left - 3, b.bottom + 1, b.left - 2, attr, fw);
    DirectAttrRect(m, b.bottom + 2, b.left - 3, b.bottom + 2, b.right - 1, attr, fw);
  } else if (look.shadow <= -3) {
    DirectAttrRect(m, b.top, b.right + 2, b.bottom + 2, b.right + 3, 8, fw);
    DirectAttrRect(m, b.bottom + 2, b.left + 1, b.bottom + 2, b.right + 2, 8, fw);
  }
}

void DrawBox(Machine& m, const Box& b, const WindowLook& look) {
  const Border& k = look.border;
  const int w = b.right - b.left + 1;
  const auto inner = static_cast<std::size_t>(std::max(w, 0));

  std::string top = k.top_left + std::string(inner, k.horizontal_top) + k.top_right;
  const std::string middle = k.vertical + std::string(inner, ' ') + k.vertical;
  const std::string bottom =
      k.bottom_left + std::string(inner, k.horizontal_bottom) + k.bottom_right;

  // A title that does not fit between the corners with a little room to spare is left out,
  // brackets and all.
  bool colour_title = false;
  if (!look.title.empty() && static_cast<int>(look.title.size()) <= w - 3) {
    const std::string bracketed = "[" + std::string(look.title) + "]";
    top.replace(1, bracketed.size(), bracketed);
    colour_title = look.title_colour != -1;
  }

  DirectWrite(m, b.top - 1, b.left - 1, top, look.frame_attr, look.fast_write);
  if (colour_title) {
    const std::uint8_t title_attr = look.title_colour < 32
                                        ? ColourPairAttr(look.title_colour, look.frame_back)
                                        : static_cast<std::uint8_t>(look.title_colour & 0xFF);
    DirectWrite(m, b.top - 1, b.left + 1, look.title, title_attr, look.fast_write);
  }
  for (int row = b.top; row <= b.bottom; ++row)
    DirectWrite(m, row, b.left - 1, middle, look.frame_attr, look.fast_write);
  DirectWrite(m, b.bottom + 1, b.left - 1, bottom, look.frame_attr, look.fast_write);
  if (look.shadow != 0) DrawShadow(m, b, w, look);
}

}  // namespace

void MakeWindow(Machine& machine, const WindowDescription& w) {
  // The text screen has a single display page; every window goes to it.
  machine.screen.SetCursorVisible(false);
  const int style = w.BorderStyle < 0 || w.BorderStyle > 4 ? 0 : w.BorderStyle;
  const WindowLook look{kBorders[style], ColourPairAttr(w.FrameFore, w.FrameBack),
                        w.FrameBack,     w.Shadow,
                        w.TitleColour,   w.Title,
                        w.FastWrite};
  const int TopRow = w.TopRow, LeftCol = w.LeftCol, BottomRow = w.BottomRow, RightCol = w.RightCol,
            ExplodeDelay = w.ExplodeDelay;
  const Box target{LeftCol, RightCol, TopRow, BottomRow};

  if (ExplodeDelay == 0) {
    DrawBox(machine, target, look);
    return;
  }

  // Grow from the centre: three columns a step on each side, one row at top and bottom.
  const int hw = (RightCol - LeftCol + 1) / 2;
  const int hh = (BottomRow - TopRow + 1) / 2;
  Box box{LeftCol + hw, RightCol - hw, TopRow + hh, BottomRow - hh};
  while (box != target) {
    const Box before = box;
    if (box.left > LeftCol) box.left = std::max(box.left - 3, LeftCol);
    if (box.right < RightCol) box.right = std::min(box.right + 3, RightCol);
    if (box.top > TopRow) box.top -= 1;
    if (box.bottom < BottomRow) box.bottom += 1;
    // An interior given upside down cannot be reached by growing; draw it as given instead of
    // growing for ever.
    if (box == before) box = target;
    DrawBox(machine, box, look);
    if (ExplodeDelay > 0) machine.clock.WaitFineUnits(ExplodeDelay);
  }
}

}  // namespace cs
