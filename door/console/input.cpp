#include "door/console/input.h"

#include <cmath>
#include <optional>
#include <string>

#include "door/console/output.h"
#include "door/console/status_line.h"
#include "door/modem/modem.h"
#include "platform/ascii_text.h"

namespace cs {

namespace {

// The short pause before a prompt that erases itself disappears.
constexpr int kEraseDelayTicks = 9;

bool IsAccepted(int code, CharSet char_set) {
  const bool digit = code >= '0' && code <= '9';
  const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
  switch (char_set) {
    case CharSet::Printable:
      return code >= 32 && code <= 126;
    case CharSet::Letters:
      return letter;
    case CharSet::LettersAndBlank:
      return letter || code == ' ';
    case CharSet::Digits:
      return digit;
    case CharSet::PhoneDigits:
      return digit || code == '-' || code == '+';
  }
  return digit;
}

// Foreground and background of an attribute byte (a background of 8..15 carries the blink).
// Makes fg/bg the colours of what follows on both screens, sending a colour change to the
// caller only when the terminal shows something else.
void SwitchColours(Door& door, Fore fg, Colour bg) {
  const std::string seq = ColourSequence(door, fg, bg, FromColour::Remembered);
  if (!seq.empty() && !door.session.LocalMode && door.drop.AnsiFlag != 0) Transmit(door, seq);
  door.machine.screen.SetColour(fg, bg);
}

void DiscardLine(Door& door) {
  if (!door.session.LocalMode) door.machine.serial.DiscardInput();
}

}  // namespace

namespace {

// What one pass of a prompt's wait read: a key (0 for none) and whether the carrier was found
// gone.
struct PromptPass {
  char key = 0;
  bool carrier_lost = false;
};

// A local key wins; a function or cursor key is never one of the allowed keys. Without a
// local key a character is taken from the line, and the carrier tested after it.
PromptPass ReadPromptPass(Door& door) {
  if (const std::optional<Key> local = ReadWaitKey(door))
    return {.key = local->extended() ? '\0' : static_cast<char>(local->ch)};
  if (door.session.LocalMode) return {};
  PromptPass pass;
  SerialPort& serial = door.machine.serial;
  if (serial.Available() > 0) {
    const int c = serial.ReadChar();
    if (c >= 0) pass.key = static_cast<char>(c);
  }
  pass.carrier_lost = !CarrierPresent(door);
  return pass;
}

// Waits for one of `allowed` under the inactivity limit in force, the status line refreshed on
// every pass. Nothing when the time ran out or the carrier dropped.
std::optional<char> WaitForAllowedKey(Door& door, std::string_view allowed) {
  for (;;) {
    const PromptPass pass = ReadPromptPass(door);
    if (pass.carrier_lost) return std::nullopt;
    if (ElapsedSeconds(door, door.WaitStart) >= door.InactivityLimit) return std::nullopt;
    RefreshStatusLine(door);
    if (pass.key != 0 && allowed.find(pass.key) != std::string_view::npos) return pass.key;
  }
}

// After a short pause, wipes the last `count` characters before the cursor (the prompt, its
// blank and the key) on both screens.
void WipeBack(Door& door, int count) {
  Machine& m = door.machine;
  m.clock.WaitTicks(kEraseDelayTicks);
  TextScreen& screen = m.screen;
  const int row = screen.CursorRow();
  int col = screen.CursorCol();
  for (int i = 0; i < count && col > 1; ++i) {
    --col;
    screen.Put(row, col, Cell{' ', screen.TextAttr()});
  }
  screen.SetCursor(row, col);
  if (!door.session.LocalMode) {
    std::string out = "\b ";
    for (int i = 0; i < count; ++i) out += "\b\b ";
    out += '\b';
    Transmit(door, out);
  }
}

}  // namespace

std::optional<char> PromptKey(Door& door, Fore fg, Colour bg, std::string_view prompt,
                              std::string_view allowed, PromptEnd end) {
  DiscardLine(door);
  SendText(door, fg, bg, std::string(prompt) + " ");
  door.WaitStart = NowSeconds(door);

  const std::optional<char> key = WaitForAllowedKey(door, allowed);
  if (!key) return std::nullopt;
  const std::string typed(1, *key);

  if (end == PromptEnd::NewLine) {
    SendLine(door, fg, bg, *key == kEnter ? std::string(" ") : typed);
    return key;
  }
  if (*key != kEnter) SendText(door, fg, bg, typed);
  WipeBack(door, static_cast<int>(prompt.size()) + 2);
  return key;
}

namespace {

// A typed character code under the field's case rule.
int ApplyCaseRule(int code, CaseRule rule, bool capitalise_next) {
  if (rule == CaseRule::Upper || capitalise_next) {
    if (code >= 'a' && code <= 'z')
      code = static_cast<unsigned char>(UpperAscii(static_cast<char>(code)));
  } else if (rule == CaseRule::Lower) {
    if (code >= 'A' && code <= 'Z') code += 32;
  }
  return code;
}

// One pass of the input's wait: the status line refreshed, then a character from the line
// and a local key, which wins over it when both came; 0 when neither did.
int ReadInputCode(Door& door) {
  int code = 0;
  RefreshStatusLine(door);
  if (!door.session.LocalMode && door.machine.serial.Available() > 0) {
    const int c = door.machine.serial.ReadChar();
    if (c >= 0) code = c;
  }
  if (std::optional<Key> local = ReadWaitKey(door)) code = local->ch;
  return code;
}

// The field as it is typed into, on both screens.
struct FieldTyping {
  Door& door;
  std::string& field;
  std::size_t index;  // 1-based position of the next character
  Fore fg;
  Colour bg;
  bool mask;
  CaseRule case_rule;
  bool capitalise_next;

  void Type(char c) {
    field[index - 1] = c;
    ++index;
    SendText(door, fg, bg, std::string(1, mask ? '*' : c));
    if (case_rule == CaseRule::Capitalised) capitalise_next = c == ' ';
  }

  void Backspace() {
    TextScreen& screen = door.machine.screen;
    Transmit(door, "\b \b");
    const int r = screen.CursorRow();
    const int c = screen.CursorCol();
    screen.SetCursor(r, c - 1);
    screen.Print(" ");
    screen.SetCursor(r, c - 1);
    --index;
    field[index - 1] = ' ';
    if (case_rule == CaseRule::Capitalised) capitalise_next = index == 1 || field[index - 2] == ' ';
  }
};

// Wipes the prompt and the field, from `end` (just after what was shown) back to column `col` of
// the same row, on both screens.
void EraseInput(Door& door, Position end, int col) {
  TextScreen& screen = door.machine.screen;
  door.machine.clock.WaitTicks(kEraseDelayTicks);
  std::string out;
  int c = end.col;
  for (; c > col; --c) {
    screen.Put(end.row, c - 1, Cell{' ', screen.TextAttr()});
    out += "\b \b";
  }
  screen.SetCursor(end.row, c);
  Transmit(door, out);
}

}  // namespace

namespace {

// Shows the prompt and the field in brackets at row/col; a secret already in the field is not
// shown either.
void DrawInput(Door& door, const InputField& input, int row, int col, const std::string& field,
               std::size_t value_length) {
  std::string shown = field;
  if (input.mask) shown.replace(0, value_length, value_length, '*');
  GotoRowCol(door, row, col);
  SendText(door, input.prompt_attr.fore, input.prompt_attr.back, std::string(input.prompt) + " (");
  SendText(door, input.field_attr.fore, input.field_attr.back, shown);
  SendText(door, input.prompt_attr.fore, input.prompt_attr.back, ")");
}

// Takes the caller's typing into the field until ENTER or ESC, or until the inactivity limit
// runs out or the carrier drops (TimedOut). Every key the field acts on restarts the limit.
InputExit TypeIntoField(Door& door, FieldTyping& typing, const InputField& input,
                        std::size_t width) {
  door.WaitStart = NowSeconds(door);
  door.InactivityLimit = 180;
  for (;;) {
    const int code = ApplyCaseRule(ReadInputCode(door), input.case_rule, typing.capitalise_next);
    const bool accepted = IsAccepted(code, input.char_set);
    if (accepted || code == kEnter || code == kEsc || code == kBackspace)
      door.WaitStart = NowSeconds(door);
    if (ElapsedSeconds(door, door.WaitStart) >= door.InactivityLimit) return InputExit::TimedOut;
    if (!CarrierPresent(door)) return InputExit::TimedOut;

    if (accepted && typing.index <= width) {
      typing.Type(static_cast<char>(code));
    } else if (code == kBackspace && typing.index > 1) {
      typing.Backspace();
    } else if (code == kEnter || code == kEsc) {
      return code == kEnter ? InputExit::Enter : InputExit::Escape;
    }
  }
}

}  // namespace

InputResult InputLine(Door& door, const InputField& input) {
  InputResult result;
  std::string& field = result.text;
  field = input.value;
  TextScreen& screen = door.machine.screen;
  DiscardLine(door);
  screen.SetCursorVisible(true);
  screen.SetCursorShape(1, 4);

  const std::string as_passed = field;
  const std::size_t width = field.size();
  const std::size_t last = field.find_last_not_of(' ');
  const std::size_t value_length = last == std::string::npos ? 0 : last + 1;
  field.resize(width, ' ');

  result.row = input.row != 0 ? input.row : screen.CursorRow();
  result.col = input.col != 0 ? input.col : screen.CursorCol();
  DrawInput(door, input, result.row, result.col, field, value_length);
  const Position end{screen.CursorRow(), screen.CursorCol()};

  const Fore field_fg = input.field_attr.fore;
  const Colour field_bg = input.field_attr.back;
  FieldTyping typing{
      .door = door,
      .field = field,
      .index = value_length + 1,
      .fg = field_fg,
      .bg = field_bg,
      .mask = input.mask,
      .case_rule = input.case_rule,
      .capitalise_next = input.case_rule == CaseRule::Capitalised && value_length == 0};
  const int field_col = result.col + static_cast<int>(input.prompt.size()) + 1;
  GotoRowCol(door, result.row, field_col + static_cast<int>(typing.index));
  SwitchColours(door, field_fg, field_bg);

  result.exit = TypeIntoField(door, typing, input, width);
  if (result.exit == InputExit::TimedOut) return result;
  if (result.exit == InputExit::Escape) field = as_passed;

  screen.SetCursorVisible(false);
  SwitchColours(door, input.prompt_attr.fore, input.prompt_attr.back);
  GotoRowCol(door, end.row, end.col);
  if (input.erase) EraseInput(door, end, result.col);
  return result;
}

}  // namespace cs
