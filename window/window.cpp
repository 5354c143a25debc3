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

// What DrawBox needs of the description besides the box.
struct BoxLook {
  const Border& border;
  const WindowLook& look;
  std::string_view title;
  bool fast_write;
};

void DrawShadow(Machine& m, const Box& b, int w, const BoxLook& look) {
  const bool fw = look.fast_write;
  const WindowShadow& shadow = look.look.Shadow;
  constexpr Attr kBlack{Colour::Black, Colour::Black};
  constexpr Attr kDark{Colour::DarkGrey, Colour::Black};
  switch (shadow.style) {
    case ShadowStyle::None:
      break;
    case ShadowStyle::Shade: {
      const std::string side(2, kShadeChar);
      for (int row = b.top; row <= b.bottom + 1; ++row)
        DirectWrite(m, row, b.left - 3, side, shadow.shade, fw);
      DirectWrite(m, b.bottom + 2, b.left - 3, std::string(std::max(w + 2, 0), kShadeChar),
                  shadow.shade, fw);
      break;
    }
    case ShadowStyle::BlackLowerLeft:
    case ShadowStyle::DarkLowerLeft: {
      const Attr attr = shadow.style == ShadowStyle::BlackLowerLeft ? kBlack : kDark;
      DirectAttrRect(m, {b.top, b.left - 3, b.bottom + 1, b.left - 2}, attr, fw);
      DirectAttrRect(m, {b.bottom + 2, b.left - 3, b.bottom + 2, b.right - 1}, attr, fw);
      break;
    }
    case ShadowStyle::DarkLowerRight:
      DirectAttrRect(m, {b.top, b.right + 2, b.bottom + 2, b.right + 3}, kDark, fw);
      DirectAttrRect(m, {b.bottom + 2, b.left + 1, b.bottom + 2, b.right + 2}, kDark, fw);
      break;
  }
}

void DrawBox(Machine& m, const Box& b, const BoxLook& look) {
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
    colour_title = look.look.TitleColour.has_value();
  }

  const Attr frame = look.look.Frame;
  DirectWrite(m, b.top - 1, b.left - 1, top, frame, look.fast_write);
  if (colour_title)
    DirectWrite(m, b.top - 1, b.left + 1, look.title, *look.look.TitleColour, look.fast_write);
  for (int row = b.top; row <= b.bottom; ++row)
    DirectWrite(m, row, b.left - 1, middle, frame, look.fast_write);
  DirectWrite(m, b.bottom + 1, b.left - 1, bottom, frame, look.fast_write);
  DrawShadow(m, b, w, look);
}

}  // namespace

void MakeWindow(Machine& machine, const WindowDescription& w) {
  // The text screen has a single display page; every window goes to it.
  machine.screen.SetCursorVisible(false);
  const BoxLook look{kBorders[static_cast<int>(w.Look.Border)], w.Look, w.Title, w.FastWrite};
  const Rect& in = w.Interior;
  const Box target{in.left, in.right, in.top, in.bottom};
  const Opening opening = w.Look.ExplodeDelay;

  if (!opening.grow) {
    DrawBox(machine, target, look);
    return;
  }

  // Grow from the centre: three columns a step on each side, one row at top and bottom.
  const int hw = (in.right - in.left + 1) / 2;
  const int hh = (in.bottom - in.top + 1) / 2;
  Box box{in.left + hw, in.right - hw, in.top + hh, in.bottom - hh};
  while (box != target) {
    const Box before = box;
    if (box.left > in.left) box.left = std::max(box.left - 3, in.left);
    if (box.right < in.right) box.right = std::min(box.right + 3, in.right);
    if (box.top > in.top) box.top -= 1;
    if (box.bottom < in.bottom) box.bottom += 1;
    // An interior given upside down cannot be reached by growing; draw it as given instead of
    // growing for ever.
    if (box == before) box = target;
    DrawBox(machine, box, look);
    if (opening.pause > 0) machine.clock.WaitFineUnits(opening.pause);
  }
}

}  // namespace cs
