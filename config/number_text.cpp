#include "config/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cs {

std::int32_t TextToNumber(std::string_view text, int bits) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Longest prefix that forms a number: sign, digits, decimal point, exponent.
  std::string num;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) num += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    num += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    num += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      num += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exp = "e";
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool exp_digits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exp += text[j++];
      exp_digits = true;
    }
    if (exp_digits) num += exp;
  }
  double value = std::strtod(num.c_str(), nullptr);
  if (!std::isfinite(value)) value = value < 0 ? -1e300 : 1e300;
  const double lo = bits >= 32 ? std::numeric_limits<std::int32_t>::min() : -32768.0;
  const double hi = bits >= 32 ? std::numeric_limits<std::int32_t>::max() : 32767.0;
  value = std::nearbyint(value);
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return static_cast<std::int32_t>(value);
}

std::string NumberText(long long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

}  // namespace cs
