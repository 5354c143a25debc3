#pragma once

#include "platform/screen_colours.h"

namespace cs {

// The door's screens name their colours colour::Yellow, colour::Black, ...; a blinking
// foreground is written colour::Blink + colour::White, as the PC adds 16 to the colour.
namespace colour {
using enum Colour;

struct BlinkPrefix {};
inline constexpr BlinkPrefix Blink{};
constexpr Fore operator+(BlinkPrefix /*blink*/, Colour colour) { return Blinking(colour); }
}  // namespace colour

}  // namespace cs
