// CSPHONE.CTL: the control stage runs any file to a decision (or none) against the caller's
// number, under rules and answers chosen by the input's first two bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/bbsfiles/line_reader.h"
#include "door/dialing/dial_control.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  constexpr std::size_t kWindow = 45;  // as the door reads CSPHONE.CTL
  const std::uint8_t bits = data[0];
  const bool toll_answer = data[1] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  cs::DialRules rules;
  rules.area_code = bits & 1 ? "314" : "";
  rules.long_distance = bits & 2;
  rules.ld_hours_now = bits & 4;
  rules.toll_calling = bits & 8;
  rules.toll_hours_now = bits & 16;
  const bool absolute = bits & 32;
  const std::string number = bits & 64 ? "314-555-1234" : "555-1234";

  std::size_t pos = 0;
  int pieces = 0;
  auto next_piece = [&](std::string& piece) {
    const cs::LinePiece p = cs::TakeLinePiece(bytes.substr(pos), kWindow);
    pos += p.consumed;
    piece = p.value;
    ++pieces;
    FUZZ_CHECK(pieces <= static_cast<int>(bytes.size()) + 1);
    return !p.error;
  };
  int questions = 0;
  const cs::StageOutcome out = cs::RunControlStage(next_piece, number, rules, absolute, [&] {
    ++questions;
    return toll_answer;
  });
  FUZZ_CHECK(questions <= pieces);
  cs::DialNumberFor(out.form, number);
  return 0;
}
