/*
 * Turns the caller's formatted number N into the string the call-back dials and the cost it counts
 * as. RunControlStage reads CSPHONE.CTL piece by piece. Context lines update a running
 * ControlContext through ApplyContextLine, and each exchange line becomes a pattern from
 * ExchangePattern that is judged against N until one decides. When the file settles nothing,
 * JudgeByRules weighs the area code and the long-distance and toll hours instead.
 */
#include "door/dialing/dial_control.h"

#include <optional>

#include "platform/ascii_text.h"

namespace cs {

namespace {

// Gives an empty view when `from` lies past the end, where substr would throw; a count running
// past the end is cut short by substr itself.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string_view();
}

// N's area code (characters 1 to 3) and exchange (characters 5 to 7).
std::string_view AreaOf(std::string_view number) { return Piece(number, 0, 3); }
// On 314-555-1234 this gives 555, since index 3 holds the dash.
std::string_view ExchangeOf(std::string_view number) { return Piece(number, 4, 3); }

// The context an exchange line is matched in: N's own area code after ALL.
std::string_view EffectiveContext(const ControlContext& state, std::string_view number) {
  return state.all ? AreaOf(number) : std::string_view(state.context);
}

// Whether a call the file decides costs the board.
enum class Cost { Local, LongDistance };

StageOutcome Decide(DialForm form, Cost cost) {
  return {.result = StageResult::Decided,
          .form = form,
          .long_distance_call = cost == Cost::LongDistance,
          .during_ld_hours = false};
}

}  // namespace

std::string DialNumberFor(DialForm form, std::string_view number) {
  // Takes everything from index 4 on, so 314-555-1234 gives 555-1234; only the full form below
  // keeps the area code.
  std::string local(Piece(number, 4, std::string_view::npos));
  switch (form) {
    case DialForm::Local:
      return local;
    case DialForm::OnePlusLocal:
      return "1-" + local;
    case DialForm::OnePlusFull:
      break;
  }
  return "1-" + std::string(number);
}

ControlLine ClassifyControlLine(std::string_view piece) {
  // Only space characters are trimmed; a tab or any other character counts as text.
  const std::size_t first = piece.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = piece.find_last_not_of(' ');
  // A piece whose trimmed text is not three characters long, such as 1234, is skipped.
  if (last - first + 1 != 3) return {};
  // Text starting in the first column is a context line, and these three characters are its whole
  // trimmed text.
  if (first == 0) return {ControlLineKind::Context, std::string(piece.substr(0, 3))};
  return {ControlLineKind::Exchange, std::string(piece.substr(first))};
}

void ApplyContextLine(ControlContext& state, std::string_view text) {
  const std::string key = UpperCase(text);
  // Every context line replaces the context and resets ALL, while each mode keeps its value until
  // a keyword of its own group changes it.
  state.context = std::string(text);
  state.all = key == "ALL";
  if (key == "NO1" || key == "1+#" || key == "?TC" || key == "?TA") state.prefix_mode = key;
  if (key == "LOF" || key == "LON" || key == "EXT") state.distance_mode = key;
}

std::string ExchangePattern(const ControlContext& state, std::string_view exchange,
                            std::string_view number) {
  // ANY, in any case, takes N's own exchange: with context 314 and N 314-555-1234, the pattern is
  // 314-555.
  const std::string_view exch = UpperCase(exchange) == "ANY" ? ExchangeOf(number) : exchange;
  return std::string(EffectiveContext(state, number)) + "-" + std::string(exch);
}

namespace {

// What an exchange line says about N in the file's running state: a decision, or nothing
// (the file reads on).
std::optional<StageOutcome> JudgeExchangeLine(const ControlContext& state,
                                              std::string_view exchange, std::string_view number,
                                              const DialRules& rules, bool absolute,
                                              const std::function<bool()>& toll_question) {
  const std::string_view context = EffectiveContext(state, number);
  const bool other_area = context != rules.area_code;
  // The pattern may occur anywhere in N; its position only matters after the EXT and LOF branches.
  const std::size_t at = number.find(ExchangePattern(state, exchange, number));
  const bool occurs = at != std::string_view::npos;

  // EXT decides long distance on any occurrence, whatever the area or the working mode.
  if (state.distance_mode == "EXT") {
    if (occurs) return Decide(DialForm::OnePlusFull, Cost::LongDistance);
    return std::nullopt;
  }
  // LOF acts only under Absolute Control and for a context other than the board's area code; in
  // any other case the line is judged by the checks below.
  if (state.distance_mode == "LOF" && absolute && other_area && occurs) {
    if (rules.long_distance && rules.ld_hours_now)
      return StageOutcome{.result = StageResult::Decided,
                          .form = DialForm::OnePlusFull,
                          .long_distance_call = true,
                          .during_ld_hours = true};
    return StageOutcome{.result = StageResult::LongDistanceRefused,
                        .form = DialForm::OnePlusFull,
                        .long_distance_call = true,
                        .during_ld_hours = false};
  }
  // Only a pattern starting within the area code or the exchange counts from here on.
  if (!occurs || at >= 7) return std::nullopt;
  // A LON line in another area is long distance even under NO1 or 1+#, because this check comes
  // before the prefix modes.
  if (other_area && state.distance_mode == "LON")
    return Decide(DialForm::OnePlusFull, Cost::LongDistance);
  // NO1 and 1+# decide as local calls without asking the caller.
  if (state.prefix_mode == "NO1") return Decide(DialForm::Local, Cost::Local);
  if (state.prefix_mode == "1+#") return Decide(DialForm::OnePlusLocal, Cost::Local);
  // ?TC or ?TA: the caller knows whether the call costs.
  if (!toll_question()) return Decide(DialForm::Local, Cost::Local);
  // A yes under ?TA hands the decision to the rules; under ?TC the yes makes it a toll call dialed
  // as 1 plus the local number.
  if (state.prefix_mode == "?TA")
    return StageOutcome{.result = StageResult::HandedOver,
                        .form = DialForm::Local,
                        .long_distance_call = false,
                        .during_ld_hours = false};
  return Decide(DialForm::OnePlusLocal, Cost::LongDistance);
}

}  // namespace

StageOutcome RunControlStage(const std::function<bool(std::string&)>& next_piece,
                             std::string_view number, const DialRules& rules, bool absolute,
                             const std::function<bool()>& toll_question) {
  // Starts with prefix mode NO1, no distance mode, an empty context and ALL off. An exchange line
  // before any context line therefore builds a pattern like -555.
  ControlContext state;
  std::string piece;
  while (next_piece(piece)) {
    const ControlLine line = ClassifyControlLine(piece);
    if (line.kind == ControlLineKind::Skipped) continue;
    if (line.kind == ControlLineKind::Context) {
      ApplyContextLine(state, line.text);
      continue;
    }
    if (const std::optional<StageOutcome> decided =
            JudgeExchangeLine(state, line.text, number, rules, absolute, toll_question))
      return *decided;
  }
  return {};
}

RulesOutcome JudgeByRules(bool could_be, std::string_view number, const DialRules& rules) {
  RulesOutcome out;
  if (!could_be) return out;  // a local call
  out.long_distance_call = true;
  // A number outside the board's area code counts as long distance, and one inside it as a toll
  // call; a refused outcome keeps the Local form.
  if (AreaOf(number) != rules.area_code) {
    if (!rules.long_distance || !rules.ld_hours_now) {
      out.refusal = Refusal::LongDistance;
      return out;
    }
    out.form = DialForm::OnePlusFull;
    out.log_line = "  User has requested to make a long distance call during LD hours.";
    return out;
  }
  if (!rules.toll_calling || !rules.toll_hours_now) {
    out.refusal = Refusal::Toll;
    return out;
  }
  out.form = DialForm::OnePlusLocal;
  out.log_line = "  User has requested to make a toll call during toll hours.";
  return out;
}

}  // namespace cs
