#pragma once

namespace cs {

// The sixteen colours of the text screen, numbered as the screen's attributes number them. A
// foreground of Blink or more blinks in the colour Blink below it (Blink + White: blinking
// bright white).
namespace colour {
enum : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
  Blink = 16,
};
}  // namespace colour

}  // namespace cs
