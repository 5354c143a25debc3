/*
 * Text helpers for the caller's numbers: labels, display with dashes, dash removal, the digit
 * check that decides a number's shape, and the area-code default.
 */
#include <algorithm>

#include "door/dialing/phone_number.h"

namespace cs {

namespace {

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string_view PhoneLabel(PhoneKind kind) { return kind == PhoneKind::Data ? "DATA" : "VOICE"; }

std::string FormatPhone(std::string_view number) {
  auto piece = [&](std::size_t from, std::size_t count) {
    // A start past the end gives an empty piece, so 5551234 becomes 555-123-4 and an empty text
    // becomes --.
    return from < number.size() ? std::string(number.substr(from, count)) : std::string();
  };
  return piece(0, 3) + "-" + piece(3, 3) + "-" + piece(6, std::string_view::npos);
}

std::string RemoveDashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '-') out += c;
  return out;
}

NumberShape ClassifyNumber(std::string_view number) {
  // An empty text passes the digit check but has length zero, so it ends as Incomplete.
  if (!AllDigits(number)) return NumberShape::Incomplete;
  if (number.size() == 10) return NumberShape::Complete;
  if (number.size() == 7) return NumberShape::LacksAreaCode;
  return NumberShape::Incomplete;
}

std::string AreaCodeDefault(const Door& door) {
  const std::string& area = door.cfg.AreaCode;
  return area.size() == 3 && AllDigits(area) ? area : std::string(3, ' ');
}

}  // namespace cs
