#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cs {

// The number rule of CS.CFG, shared by the door and the editor: the number at the start of a
// text, leading blanks skipped, reading stops at the first character that cannot continue a
// number (sign, digits, a point and digits, an exponent), 0 when there is none, rounded to
// the nearest integer (halves to even). The result is held to the range of a signed integer
// of `bits` bits (16 or 32): a value written outside it by hand becomes the nearest value that
// fits.
std::int32_t TextToNumber(std::string_view text, int bits = 16);

// A number as the settings file and the door's texts write it: a leading blank for zero and
// above, a minus sign otherwise (" 2400", "-3").
std::string NumberText(long long n);

}  // namespace cs
