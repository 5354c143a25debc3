/*
 * Asks the caller to complete his data and voice numbers when they are unusable or lack an area
 * code. CompletePhoneNumbers classifies each number and sends it through CapturePhoneNumber or
 * AddAreaCode. Both build their answer from AskNumberPart, show the result, wait for ENTER and
 * clear the screen. Answers are digits only, so the numbers stay without dashes.
 */
#include "door/dialing/phone_number.h"

#include <algorithm>

#include "door/base/colours.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

constexpr Attr kPromptAttr{colour::White, colour::Black};
constexpr Attr kFieldAttr{colour::Yellow, colour::Blue};

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One part of a number, typed into a field as wide as its default. Only ENTER on a field whose
// every position holds a digit is an answer; ENTER on anything else puts the default back,
// ESC or a time-out ask again with the field as it was left. A lost carrier ends the session
// before the question is drawn again.
std::string AskNumberPart(Door& door, std::string_view question, const std::string& default_text) {
  std::string field = default_text;
  for (;;) {
    const InputResult input = InputLine(door, {.prompt = question,
                                               .prompt_attr = kPromptAttr,
                                               .value = field,
                                               .field_attr = kFieldAttr,
                                               .char_set = CharSet::Digits});
    // Checked after every input, whatever its exit.
    if (!CarrierPresent(door)) throw SessionStop{};
    field = input.text;
    if (input.exit != InputExit::Enter) continue;
    // Width and digits must both hold: with a default of three blanks, ENTER on 31 or on the
    // blanks gives the blanks back.
    const bool answered = field.size() == default_text.size() && AllDigits(field);
    if (answered) return field;
    field = default_text;
  }
}

// "  <WAITING> Please press enter." for up to 120 seconds; nothing but ENTER goes on.
void WaitForEnter(Door& door, PromptEnd end) {
  // The limit stays set on the door after this returns.
  door.InactivityLimit = 120;
  if (!PromptKey(door, colour::LightRed, colour::Black, "  <WAITING> Please press enter.", "\r",
                 end))
    throw SessionStop{};
}

void ShowNewNumber(Door& door, std::string_view label, std::string_view number) {
  BlankLines(door, 2);
  SendText(door, colour::Yellow, colour::Black,
           "  Your new " + std::string(label) + " phone number of record will be - ");
  // FormatPhone adds dashes only for display; the number returned has none.
  SendLine(door, colour::White, colour::Black, FormatPhone(number));
  BlankLines(door, 2);
}

}  // namespace

std::string CapturePhoneNumber(Door& door, PhoneKind kind, const std::string& old) {
  const std::string label(PhoneLabel(kind));
  BlankLines(door, 1);
  SendLine(door, colour::Yellow, colour::Black,
           "  The number that you've provided for your " + label + " phone number is " + old);
  SendLine(door, colour::Yellow, colour::Black,
           "  This is an incomplete or partial phone number, so we'll start over.");
  BlankLines(door, 1);
  // Area code, prefix and last four are 3, 3 and 4 wide, so the result is ten digits.
  std::string result = AskNumberPart(door, "  What is your areacode?", AreaCodeDefault(door));
  BlankLines(door, 1);
  // A blank default never counts as an answer, so the caller must type all three digits.
  result += AskNumberPart(door, "  What is your dialing prefix?", "   ");
  BlankLines(door, 1);
  result += AskNumberPart(door, "  And what are the last four numbers?", "    ");
  ShowNewNumber(door, label, result);
  WaitForEnter(door, PromptEnd::NewLine);
  ClearScreen(door, colour::White, colour::Black);
  return result;
}

std::string AddAreaCode(Door& door, PhoneKind kind, const std::string& seven_digits) {
  const std::string label(PhoneLabel(kind));
  BlankLines(door, 1);
  SendLine(door, colour::Yellow, colour::Black,
           "  The length of your " + label + " (" + seven_digits + ") phone number indicates");
  SendLine(door, colour::Yellow, colour::Black,
           kind == PhoneKind::Data ? "  that you didn't enter your areacode."
                                   : "  that you failed to enter your areacode.");
  BlankLines(door, 1);
  std::string number =
      AskNumberPart(door, "  What is your areacode?", AreaCodeDefault(door)) + seven_digits;
  ShowNewNumber(door, label, number);
  WaitForEnter(door, PromptEnd::Erase);
  ClearScreen(door, colour::White, colour::Black);
  // Only the voice log line ends with a period.
  if (kind == PhoneKind::Data)
    LogLine(door, "  User added areacode. New DATA phone number is " + FormatPhone(number));
  else
    LogLine(door, "  User added areacode. New VOICE phone number is " + FormatPhone(number) + ".");
  return number;
}

PhoneNumbers CompletePhoneNumbers(Door& door, PhoneNumbers numbers) {
  std::string& data_number = numbers.data_number;
  std::string& voice_number = numbers.voice_number;
  // Replaced with a non-digit text so ClassifyNumber finds it Incomplete and the caller is asked
  // for it again.
  for (std::string* n : {&data_number, &voice_number})
    if (*n == "0000000000" || *n == "0000000") *n = "Zeroed";

  // Both recaptures come before both area-code checks; a recaptured number has ten digits and
  // never reaches AddAreaCode.
  if (ClassifyNumber(data_number) == NumberShape::Incomplete) {
    data_number = CapturePhoneNumber(door, PhoneKind::Data, data_number);
    BlankLines(door, 1);
  }
  if (ClassifyNumber(voice_number) == NumberShape::Incomplete) {
    voice_number = CapturePhoneNumber(door, PhoneKind::Voice, voice_number);
    BlankLines(door, 1);
  }

  if (ClassifyNumber(data_number) == NumberShape::LacksAreaCode)
    data_number = AddAreaCode(door, PhoneKind::Data, data_number);
  if (ClassifyNumber(voice_number) == NumberShape::LacksAreaCode)
    voice_number = AddAreaCode(door, PhoneKind::Voice, voice_number);
  return numbers;
}

}  // namespace cs
