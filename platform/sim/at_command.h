#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cs::sim {

// What the modems on both ends of the simulated line share of the Hayes command language: how a
// command line starts in what is typed, and how its commands are read.

// Watches the characters typed in command mode for the "AT" (either letter in either case) that
// starts a command line, and for the "A/" that repeats the last one.
class CommandStart {
 public:
  enum class Seen { kNothing, kAt, kRepeat };

  Seen Typed(char c) {
    const bool after_a = previous_ == 'A' || previous_ == 'a';
    previous_ = c;
    if (!after_a) return Seen::kNothing;
    if (c == 'T' || c == 't') {
      previous_ = 0;
      return Seen::kAt;
    }
    if (c == '/') {
      previous_ = 0;
      return Seen::kRepeat;
    }
    return Seen::kNothing;
  }
  void Forget() { previous_ = 0; }

 private:
  char previous_ = 0;
};

// Reads the commands of one command line, from just after its "AT".
class AtCommandReader {
 public:
  explicit AtCommandReader(std::string_view line) : line_(line) {}

  bool Done() const { return at_ >= line_.size(); }
  // The next character, upper-cased: a command letter, or whatever stands there instead.
  char Next();
  // The digits that follow, as a number; none when there are none. A run of digits too long
  // for an int reads as the largest int.
  std::optional<int> Digits();
  // The digits that follow, 0 when there are none.
  int Number() { return Digits().value_or(0); }
  // Moves past `c` when it comes next.
  bool Take(char c);
  // What is left of the line (a dial string), all of it read.
  std::string Rest();

 private:
  std::string_view line_;
  std::size_t at_ = 2;  // after "AT"
};

// What one command leaves to the rest of its line: go on, stop with ERROR, or stop with the
// answer the command gave itself (or none).
enum class AtStep { kNext, kError, kDone };

// Runs the commands of `line` in order through `run` (its letter upper-cased, the reader just
// past it), passing over blanks, until one stops the line; kNext when every command ran.
AtStep RunCommandLine(std::string_view line,
                      const std::function<AtStep(char letter, AtCommandReader& reader)>& run);

}  // namespace cs::sim
