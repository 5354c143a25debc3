#pragma once

#include <string>
#include <string_view>

#include "door/base/door.h"

namespace cs {

// Which of the caller's two numbers a step works on.
enum class PhoneKind { Data, Voice };

// "DATA" or "VOICE".
std::string_view PhoneLabel(PhoneKind kind);

// Characters 1 to 3, "-", characters 4 to 6, "-", the rest: 3145551234 becomes 314-555-1234.
// A shorter text gives whatever of those pieces it has.
std::string FormatPhone(std::string_view number);

// The text with every "-" removed.
std::string RemoveDashes(std::string_view text);

// How far a working number (dashes already removed) is from one the door can dial.
enum class NumberShape {
  Complete,       // ten digits
  LacksAreaCode,  // seven digits
  Incomplete,     // anything else: asked for again
};
// Only digits count: a text of the right length holding anything else is incomplete, so
// nothing typed into the user record can reach the modem's dial command.
NumberShape ClassifyNumber(std::string_view number);

// The default answer to the area-code question: the AreaCode setting when it is exactly three
// digits, otherwise three blanks (the caller then has to type it).
std::string AreaCodeDefault(const Door& door);

// Asks the number of the given kind again in three parts (area code, prefix, last four) and
// returns it as ten digits without dashes. `old` is shown to the caller. Ends the session on a
// time-out or lost carrier at its closing wait, or on a lost carrier after an answer.
std::string CapturePhoneNumber(Door& door, PhoneKind kind, const std::string& old);

// Returns the seven-digit number with the area code the caller confirms in front of it, after
// showing the new number, waiting for ENTER and logging the change.
std::string AddAreaCode(Door& door, PhoneKind kind, const std::string& seven_digits);

// The caller's two numbers.
struct PhoneNumbers {
  std::string data_number, voice_number;
};

// The completion step of the introduction: zero numbers count as none, incomplete numbers are
// asked for again (data first), then seven-digit numbers get their area code (data first).
// Returns the numbers completed; both come in and go out without dashes.
PhoneNumbers CompletePhoneNumbers(Door& door, PhoneNumbers numbers);

}  // namespace cs
