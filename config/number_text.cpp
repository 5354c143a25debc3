#include "config/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/ascii_text.h"

namespace cs {

namespace {

bool IsSign(char c) { return c == '+' || c == '-'; }

// Moves `i` past the digits at text[i..], appending them to `out`; true when there was one.
bool TakeDigits(std::string_view text, std::size_t& i, std::string& out) {
  bool any = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    out += text[i++];
    any = true;
  }
  return any;
}

// The sign, digits, point and digits at text[i..], `i` moved past them; empty when they hold
// no digit (no number).
std::string TakeMantissa(std::string_view text, std::size_t& i) {
  std::string num;
  if (i < text.size() && IsSign(text[i])) num += text[i++];
  bool digits = TakeDigits(text, i, num);
  if (i < text.size() && text[i] == '.') {
    num += text[i++];
    digits = TakeDigits(text, i, num) || digits;
  }
  return digits ? num : std::string();
}

// The exponent at text[i..] (E or D, either case, then a sign and digits) as strtod reads it
// ("e-2"); empty when there is none or it has no digit.
std::string Exponent(std::string_view text, std::size_t i) {
  if (i >= text.size() || (UpperAscii(text[i]) != 'E' && UpperAscii(text[i]) != 'D')) return {};
  std::string exp = "e";
  ++i;
  if (i < text.size() && IsSign(text[i])) exp += text[i++];
  return TakeDigits(text, i, exp) ? exp : std::string();
}

// The value rounded to the nearest integer (halves to even) and held to the range of a signed
// integer of `bits` bits.
std::int32_t RoundIntoRange(double value, int bits) {
  if (!std::isfinite(value)) value = value < 0 ? -1e300 : 1e300;
  const double lo = bits >= 32 ? std::numeric_limits<std::int32_t>::min() : -32768.0;
  const double hi = bits >= 32 ? std::numeric_limits<std::int32_t>::max() : 32767.0;
  value = std::nearbyint(value);
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t TextToNumber(std::string_view text, int bits) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // The longest start that forms a number: sign, digits, decimal point, exponent.
  const std::string mantissa = TakeMantissa(text, i);
  if (mantissa.empty()) return 0;
  const std::string num = mantissa + Exponent(text, i);
  return RoundIntoRange(std::strtod(num.c_str(), nullptr), bits);
}

std::string NumberText(long long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

}  // namespace cs
