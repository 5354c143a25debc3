#pragma once

#include <cstdint>

namespace cs {

// The words both programs draw with: the sixteen colours of the PC text screen, a foreground
// that may blink, an attribute (foreground on background), a cell's position and a rectangle
// of cells. Only the text screen, the window drawer and the ANSI encoder turn them into
// numbers.

// The sixteen colours, in the order of the screen's colour numbers.
enum class Colour : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

// The colour's number on the screen, 0..15.
constexpr int ColourNumber(Colour colour) { return static_cast<int>(colour); }

// A foreground colour, steady or blinking.
struct Fore {
  Colour colour = Colour::LightGrey;
  bool blink = false;

  constexpr Fore(Colour steady) : colour(steady) {}  // NOLINT(google-explicit-constructor)
  constexpr Fore(Colour c, bool blinking) : colour(c), blink(blinking) {}
  // The foreground as the PC numbers it: the colour, plus 16 when it blinks.
  constexpr int Number() const { return ColourNumber(colour) + (blink ? 16 : 0); }
  friend constexpr bool operator==(const Fore&, const Fore&) = default;
};

constexpr Fore Blinking(Colour colour) { return {colour, true}; }

// A cell's colours. The screen has eight backgrounds: a bright one shows as its dark half.
struct Attr {
  Fore fore = Colour::LightGrey;
  Colour back = Colour::Black;

  // The attribute byte of video memory: background * 16 + foreground, plus 128 for blink.
  constexpr std::uint8_t Byte() const {
    const int byte =
        (ColourNumber(back) & 7) * 16 + ColourNumber(fore.colour) + (fore.blink ? 128 : 0);
    return static_cast<std::uint8_t>(byte);
  }
  friend constexpr bool operator==(const Attr&, const Attr&) = default;
};

// A cell's place on the screen, 1-based: row 1 is the top, column 1 the left.
struct Position {
  int row = 1;
  int col = 1;
  friend constexpr bool operator==(const Position&, const Position&) = default;
};

// A rectangle of cells, 1-based and inclusive: rows top..bottom, columns left..right.
struct Rect {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;

  // No cell at all: the bottom above the top or the right left of the left.
  constexpr bool Empty() const { return bottom < top || right < left; }
  constexpr int Rows() const { return bottom - top + 1; }
  constexpr int Cols() const { return right - left + 1; }
  constexpr Position TopLeft() const { return {top, left}; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace cs
