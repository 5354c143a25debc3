/*
 * Reads the commands of a Hayes command line after its AT, and drives them in order through a
 * caller-supplied handler.
 */
#include "platform/sim/at_command.h"

#include <cctype>
#include <limits>

#include "platform/ascii_text.h"

namespace cs::sim {

// Only call this while Done is false; the index is not checked here.
char AtCommandReader::Next() { return UpperAscii(line_[at_++]); }

std::optional<int> AtCommandReader::Digits() {
  constexpr int kMost = std::numeric_limits<int>::max();
  std::optional<int> value;
  while (!Done() && std::isdigit(static_cast<unsigned char>(line_[at_]))) {
    const int digit = line_[at_++] - '0';
    const int so_far = value.value_or(0);
    // Saturates instead of overflowing. The test keeps so_far*10+digit within int, and once the
    // value is at the maximum, every further digit keeps it there.
    value = so_far <= (kMost - digit) / 10 ? so_far * 10 + digit : kMost;
  }
  return value;
}

bool AtCommandReader::Take(char c) {
  if (Done() || line_[at_] != c) return false;
  ++at_;
  return true;
}

std::string AtCommandReader::Rest() {
  std::string rest(Done() ? std::string_view{} : line_.substr(at_));
  at_ = line_.size();
  return rest;
}

AtStep RunCommandLine(std::string_view line,
                      const std::function<AtStep(char letter, AtCommandReader& reader)>& run) {
  AtCommandReader reader(line);
  while (!reader.Done()) {
    const char letter = reader.Next();
    if (letter == ' ') continue;
    // The handler reads its own parameters through the reader; any step other than kNext ends the
    // line with that step.
    if (const AtStep step = run(letter, reader); step != AtStep::kNext) return step;
  }
  return AtStep::kNext;
}

}  // namespace cs::sim
