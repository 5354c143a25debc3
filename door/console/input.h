#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/base/door.h"
#include "door/base/session_time.h"

namespace cs {

// What becomes of a prompt once a key is taken: the key is shown after it and the line ended,
// or (after the key, unless ENTER, and a short pause) prompt and key are wiped from the line.
enum class PromptEnd { NewLine, Erase };

// Shows the prompt and waits for one of `allowed` under the inactivity limit in force
// (door.InactivityLimit, read as the wait goes on: a pop-up of the status line may shorten
// it). Returns the key taken, or nothing when no allowed key came in time or the carrier
// dropped.
std::optional<char> PromptKey(Door& door, Fore fg, Colour bg, std::string_view prompt,
                              std::string_view allowed, PromptEnd end);

// The characters a field takes.
enum class CharSet {
  Printable = 0,        // blank to ~
  Letters = 1,          // A-Z, a-z
  LettersAndBlank = 2,  // A-Z, a-z and the blank
  Digits = 3,           // 0-9 (also what any other set takes)
  PhoneDigits = 4,      // 0-9, - and +
};

// How typed letters are changed before they are taken.
enum class CaseRule {
  AsTyped = 0,
  Upper = 1,
  Lower = 2,
  Capitalised = 3,  // a capital at the start and after each blank
};

// One line of input: the prompt, then the field in brackets.
struct InputField {
  std::string_view prompt;
  Attr prompt_attr;
  std::string value;  // the field as it starts; its length is the field's width
  Attr field_attr;
  int row = 0, col = 0;  // where the prompt starts; 0 is the cursor's row or column
  CharSet char_set = CharSet::Printable;
  CaseRule case_rule = CaseRule::AsTyped;
  bool erase = false;  // the prompt and field are wiped once the input ends
  bool mask = false;   // every typed character is shown as an asterisk on both screens
};

// How an input ended.
enum class InputExit { Enter, Escape, TimedOut };  // TimedOut: also a lost carrier

struct InputResult {
  InputExit exit = InputExit::TimedOut;
  // The field afterwards, at its full width: as typed (also after a time-out), or as it came
  // for ESC.
  std::string text;
  int row = 0, col = 0;  // where the prompt was shown
};

// Edits the field on both screens until ENTER, ESC, the 180-second inactivity limit or a lost
// carrier.
InputResult InputLine(Door& door, const InputField& input);

}  // namespace cs
