#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cs {

// How the call-back dials the chosen number N (formatted, 314-555-1234).
enum class DialForm {
  Local,         // 555-1234
  OnePlusLocal,  // 1-555-1234
  OnePlusFull,   // 1-314-555-1234
};
std::string DialNumberFor(DialForm form, std::string_view number);

// What the rules know about cost at the moment of the decision.
struct DialRules {
  std::string area_code;        // the AreaCode setting as written
  bool long_distance = false;   // LongDistance on
  bool ld_hours_now = false;    // the current hour lies in the long-distance window
  bool toll_calling = false;    // TollCalling on
  bool toll_hours_now = false;  // the current hour lies in the toll window
};

// --- CSPHONE.CTL ---

// A line (one piece of at most 45 bytes) is acted on only when its text without leading and
// trailing blanks is exactly three characters long.
enum class ControlLineKind { Skipped, Context, Exchange };
struct ControlLine {
  ControlLineKind kind = ControlLineKind::Skipped;
  // Context: the trimmed text. Exchange: the text after the leading blanks, trailing blanks
  // kept (such an exchange never matches).
  std::string text;
};
ControlLine ClassifyControlLine(std::string_view piece);

// The file's running state: the current context and the two modes its keywords set.
struct ControlContext {
  std::string context;              // as written; a keyword line leaves its own text here
  std::string prefix_mode = "NO1";  // NO1, 1+#, ?TC, ?TA (upper case)
  std::string distance_mode;        // empty, LOF, LON, EXT (upper case)
  bool all = false;                 // exchange lines take N's own area code as context
};
void ApplyContextLine(ControlContext& state, std::string_view text);

// context + "-" + exchange, with N's area code for ALL and N's exchange for ANY.
std::string ExchangePattern(const ControlContext& state, std::string_view exchange,
                            std::string_view number);

enum class StageResult {
  Undecided,            // the file settled nothing
  Decided,              // the file settled the form and the cost
  HandedOver,           // a yes to the ?TA question: the rules decide, no more questions
  LongDistanceRefused,  // LOF under Absolute Control outside the long-distance hours
};
struct StageOutcome {
  StageResult result = StageResult::Undecided;
  DialForm form = DialForm::Local;
  bool long_distance_call = false;
  bool during_ld_hours = false;  // an LOF number called inside the long-distance hours
};

// Runs the lines of CSPHONE.CTL against N. `next_piece` gives the next piece of the file and
// returns false when there is none to act on (end of file, or a last piece without its line
// end). `toll_question` asks the caller whether the call is a toll call (true for yes).
// `absolute` is true while the working mode is Absolute Control. The first exchange line that
// decides wins; later pieces are not asked for.
StageOutcome RunControlStage(const std::function<bool(std::string&)>& next_piece,
                             std::string_view number, const DialRules& rules, bool absolute,
                             const std::function<bool()>& toll_question);

// --- The rules, when the file decided nothing ---

enum class Refusal { None, LongDistance, Toll };
struct RulesOutcome {
  Refusal refusal = Refusal::None;
  DialForm form = DialForm::Local;
  bool long_distance_call = false;
  // The log line of a long-distance or toll call made inside its hours; empty otherwise.
  std::string log_line;
};
// `could_be` is the caller's yes to "COULD this be a toll or long distance call?" (or the yes
// the file handed over).
RulesOutcome JudgeByRules(bool could_be, std::string_view number, const DialRules& rules);

}  // namespace cs
