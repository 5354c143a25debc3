/*
 * Tests the console input routines on the simulated door: ElapsedSeconds, the one-key PromptKey
 * and the line editor InputLine. Each test queues keys on the simulated clock first (caller.Type,
 * caller.When, m.keyboard.Press, m.clock.ScheduleIn), then makes the blocking call, so the clock
 * reading after it returns shows when the wait ended. Results are checked on the caller's terminal
 * and, through ExpectSameScreens, against the local screen cell by cell. PromptKey waits for
 * door.InactivityLimit seconds, while InputLine is shown to wait 180 seconds and to leave that
 * value in InactivityLimit.
 */
#include "door/console/input.h"

#include "door/base/session_stop.h"
#include "door/console/output.h"
#include "tests/door/console/console_fixture.h"

namespace cs {
namespace {

using PromptTest = ConsoleTest;

// ElapsedSeconds rounds the current time of day to a whole second before subtracting the stamp and
// counts on across midnight: 43200.6 becomes 43201, so 1 second; 10.0 against 86390 gives 10 +
// 86400 - 86390 = 20; 86399.7 rounds to 86400, so 5 after 86395.
TEST(Elapsed, CountsAcrossMidnight) {
  const struct {
    double now;
    std::int32_t stamp;
    int elapsed;
  } cases[] = {
      {43210.0, 43200, 10}, {43200.4, 43200, 0}, {43200.6, 43200, 1},  // the time of day is rounded
      {10.0, 86390, 20},    // midnight has passed since the stamp
      {86399.7, 86395, 5},  // rounds up to midnight itself
  };
  for (const auto& c : cases) {
    // Each case builds its own machine with the clock at that time of day, so no clock state
    // passes from one case to the next.
    sim::SimMachine m({1990, 12, 10}, c.now);
    Door door{m.machine};
    EXPECT_EQ(ElapsedSeconds(door, c.stamp), c.elapsed) << "now " << c.now << " stamp " << c.stamp;
  }
}

// Enter is one of the allowed keys, so it comes back as '\r'; the prompt sits on row 2 because
// "before" took row 1.
TEST_F(PromptTest, EnterPicksTheDefaultAndShowsABlank) {
  caller.When("(Y/n):", "\r");
  door.InactivityLimit = 120;
  SendLine(door, Colour::LightGrey, Colour::Black, "before");
  const std::optional<char> key = PromptKey(door, Colour::LightGrey, Colour::Black,
                                            "Continue? (Y/n):", "YyNn\r", PromptEnd::NewLine);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, '\r');
  EXPECT_EQ(caller.Row(2), "Continue? (Y/n):");
  // The prompt is 16 characters long, so columns 17 and 18 hold the space after it and the echo,
  // which for Enter is a blank.
  EXPECT_EQ(caller.Screen().RowText(2).substr(16, 2), "  ");
  EXPECT_EQ(caller.CursorRow(), 3);
  EXPECT_EQ(caller.CursorCol(), 1);
  ExpectSameScreens(1, 24);
}

// Both rounds draw on the same screen; PromptEnd::NewLine puts the second prompt on row 2 below
// the first.
TEST_F(PromptTest, AllowedKeyFromEitherSideIsEchoed) {
  for (bool from_caller : {true, false}) {
    const double start = m.clock.Now();
    if (from_caller)
      caller.Type("xY", 3.0);  // x is not allowed
    else
      m.keyboard.Press('n', start + 3.0);
    door.InactivityLimit = 120;
    const std::optional<char> key =
        PromptKey(door, Colour::Yellow, Colour::Black, "Sure?", "YyNn\r", PromptEnd::NewLine);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, from_caller ? 'Y' : 'n');
    // A wait of about 3 seconds shows the refused 'x' neither answered nor ended the prompt.
    EXPECT_NEAR(Since(start), 3.0, 0.3);
  }
  EXPECT_EQ(caller.Row(1), "Sure? Y");
  EXPECT_EQ(caller.Row(2), "Sure? n");
  ExpectSameScreens(1, 24);
}

// The count runs from the moment the prompt appears; keys that are not allowed (an arrow key
// on the local keyboard, noise and 8-bit bytes from the line) neither answer nor restart it.
TEST_F(PromptTest, TimesOutAfterTheLimitWhateverElseArrives) {
  const double start = m.clock.Now();
  // With no interval between keys, all seven bytes arrive together at 10 seconds.
  caller.SetTypingInterval(0);
  // The explicit length of 7 keeps the leading NUL and everything after it; built from the literal
  // alone the string would be empty.
  caller.Type(std::string("\x00\xff\x1b[A\x80\x9b", 7), 10.0);
  m.keyboard.Press(kUp, start + 20.0);
  door.InactivityLimit = 35;
  const std::optional<char> key =
      PromptKey(door, Colour::LightGrey, Colour::Black, "Well?", "YyNn\r", PromptEnd::NewLine);
  EXPECT_FALSE(key);
  // Ending at 35 seconds after the start, not after 10 or 20, shows that the refused bytes did not
  // restart the count.
  EXPECT_NEAR(Since(start), 35.0, 1.0);
  EXPECT_EQ(caller.Row(1), "Well?");
}

// The clock starts 20 seconds before midnight, so a 35-second limit runs out 15 seconds into the
// next day.
class MidnightPrompt : public ConsoleTest {
 public:
  MidnightPrompt() : ConsoleTest(86400.0 - 20.0) {}
};

TEST_F(MidnightPrompt, TimeOutCountsOnPastMidnight) {
  const double start = m.clock.Now();
  door.InactivityLimit = 35;
  const std::optional<char> key =
      PromptKey(door, Colour::LightGrey, Colour::Black, "Press ENTER", "\r", PromptEnd::NewLine);
  EXPECT_FALSE(key);
  EXPECT_NEAR(Since(start), 35.0, 1.0);
  // The time of day has wrapped to a small value, and the timeout still came at 35 seconds.
  EXPECT_LT(m.clock.TimeOfDay(), 60.0);
}

// The hang-up at 5 seconds ends the wait long before the 120-second limit, with the same empty
// result as a time-out.
TEST_F(PromptTest, CarrierDropEndsTheWaitAtOnce) {
  const double start = m.clock.Now();
  caller.HangUp(5.0);
  door.InactivityLimit = 120;
  const std::optional<char> key =
      PromptKey(door, Colour::LightGrey, Colour::Black, "Press ENTER", "\r", PromptEnd::NewLine);
  EXPECT_FALSE(key);
  EXPECT_NEAR(Since(start), 5.0, 0.3);
}

TEST_F(PromptTest, ErasedPromptLeavesBothScreensBlank) {
  // Both an allowed letter and Enter are tried at the same row 5, and each must leave it blank.
  for (const std::string answer : {"y", "\r"}) {
    GotoRowCol(door, 5, 1);
    caller.Type(answer, 1.0);
    door.InactivityLimit = 120;
    const std::optional<char> key =
        PromptKey(door, Colour::White, Colour::Black,
                  "  Would you like a simulation (Y,n):", "YyNn\r", PromptEnd::Erase);
    // value_or(0) turns a missing answer into a one-byte NUL string that matches neither expected
    // answer.
    EXPECT_EQ(std::string(1, key.value_or(0)), answer);
    EXPECT_EQ(caller.Row(5), "");
    EXPECT_EQ(caller.CursorRow(), 5);
    EXPECT_EQ(caller.CursorCol(), 1);
    EXPECT_EQ(LocalRow(5), "");
    EXPECT_EQ(m.screen.CursorCol(), 1);
  }
}

// In local mode the carrier is not looked at: the line is hung up, yet the key pressed at 2
// seconds still answers.
TEST_F(PromptTest, LocalModeListensOnlyToTheKeyboard) {
  door.session.LocalMode = true;
  line.Hangup();
  // 'y' is an allowed key, so if the port were read it would have answered before the keyboard's
  // 'N'.
  m.serial.Deliver("y");  // never read
  m.keyboard.Press('N', m.clock.Now() + 2.0);
  door.InactivityLimit = 120;
  const std::optional<char> key =
      PromptKey(door, Colour::LightGrey, Colour::Black, "Local?", "YyNn", PromptEnd::NewLine);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, 'N');
  EXPECT_EQ(m.serial.Sent(), "");
  EXPECT_EQ(LocalRow(1), "Local? N");
}

// --- InputLine ---

struct Typing {
  // The field's length is also its width; the result comes back padded with blanks to that width.
  std::string field;  // as passed in
  CharSet char_set;
  CaseRule case_rule;
  std::string typed;
  std::string result;  // the field afterwards
  InputExit exit;
  // What shows between the parentheses that bound the field on the screen.
  std::string shown;  // the field's contents on the caller's screen afterwards
};

// gtest finds this through argument-dependent lookup and uses it to name a failing case by its
// inputs.
void PrintTo(const Typing& t, std::ostream* os) {
  *os << "field \"" << t.field << "\" set " << static_cast<int>(t.char_set) << " case "
      << static_cast<int>(t.case_rule) << " typed \"" << ::testing::PrintToString(t.typed) << "\"";
}

class LineEditing : public ConsoleTest, public ::testing::WithParamInterface<Typing> {};

TEST_P(LineEditing, EditsTheFieldOnBothScreens) {
  const Typing& t = GetParam();
  caller.SetTypingInterval(0);  // faster than the door reads
  caller.When("(", t.typed);
  std::string field = t.field;
  int row = 3, col = 1;
  const InputResult input = InputLine(door, {.prompt = "Prompt",
                                             .prompt_attr = {Colour::White, Colour::Black},
                                             .value = field,
                                             .field_attr = {Colour::White, Colour::Red},
                                             .row = row,
                                             .col = col,
                                             .char_set = t.char_set,
                                             .case_rule = t.case_rule,
                                             .erase = false});
  EXPECT_EQ(input.exit, t.exit);
  EXPECT_EQ(input.text, t.result);
  EXPECT_EQ(caller.Row(3), "Prompt (" + t.shown + ")");
  ExpectSameScreens(1, 24);
}

// Worked traces: "\b\bab\bc" in an 8-wide field ignores both leading BS, types a and b, removes b,
// adds c, giving "ac" padded to 8. The set value 9, which has no name, keeps only the digits of
// "a1b2". Under Capitalised, "ab c\bd" removes c, and the d typed after the blank is still made a
// capital, giving "Ab D".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditing,
    ::testing::Values(
        // The ninth character does not fit; BS in the first column does nothing.
        Typing{"        ", CharSet::Printable, CaseRule::AsTyped, "abcdefghi\r", "abcdefgh",
               InputExit::Enter, "abcdefgh"},
        Typing{"        ", CharSet::Printable, CaseRule::AsTyped, "\b\bab\bc\r", "ac      ",
               InputExit::Enter, "ac      "},
        // A full field takes only BS, CR or ESC until a character is removed.
        Typing{"123", CharSet::Digits, CaseRule::AsTyped, "4\b5\r", "125", InputExit::Enter, "125"},
        Typing{"   ", CharSet::Digits, CaseRule::AsTyped, "1a-2\r", "12 ", InputExit::Enter, "12 "},
        Typing{"    ", CharSet::PhoneDigits, CaseRule::AsTyped, "+1-2\r", "+1-2", InputExit::Enter,
               "+1-2"},
        Typing{"      ", CharSet::Letters, CaseRule::AsTyped, "ab c1d\r", "abcd  ",
               InputExit::Enter, "abcd  "},
        Typing{"      ", CharSet::LettersAndBlank, CaseRule::AsTyped, "ab c1d\r", "ab cd ",
               InputExit::Enter, "ab cd "},
        Typing{"      ", static_cast<CharSet>(9), CaseRule::AsTyped, "a1b2\r", "12    ",
               InputExit::Enter, "12    "},
        // Case rules: capitals, lower case, a capital after a blank (also after BS).
        Typing{"     ", CharSet::Printable, CaseRule::Upper, "abC1\r", "ABC1 ", InputExit::Enter,
               "ABC1 "},
        Typing{"     ", CharSet::Printable, CaseRule::Lower, "ABc1\r", "abc1 ", InputExit::Enter,
               "abc1 "},
        Typing{"          ", CharSet::Printable, CaseRule::Capitalised, "john smith\r",
               "John Smith", InputExit::Enter, "John Smith"},
        Typing{"          ", CharSet::Printable, CaseRule::AsTyped, "john smith\r", "john smith",
               InputExit::Enter, "john smith"},
        Typing{"          ", CharSet::Printable, CaseRule::Capitalised, "ab c\bd\r", "Ab D      ",
               InputExit::Enter, "Ab D      "},
        Typing{"          ", CharSet::Printable, CaseRule::AsTyped, "ab c\bd\r", "ab d      ",
               InputExit::Enter, "ab d      "},
        // ESC gives the field back as it came, whatever the screen shows.
        Typing{"old  ", CharSet::Printable, CaseRule::AsTyped, "\b\b\bnew\x1b", "old  ",
               InputExit::Escape, "new  "},
        // Noise and 8-bit bytes are not characters of any set.
        Typing{"    ", CharSet::Printable, CaseRule::AsTyped,
               std::string("\x00\x81\xff\x07ok\r", 7), "ok  ", InputExit::Enter, "ok  "}));

// The field starts after the prompt, a blank and "(": 11 + 4 + 2 = 17. The cursor goes behind the
// value with trailing blanks dropped: "12" gives 19, and the full "123" gives 20, one past the
// field.
TEST_F(PromptTest, CursorStartsBehindTheValue) {
  const struct {
    std::string field;
    int cursor_col;  // the prompt "Code" at column 11: the field starts at column 17
  } cases[] = {{"        ", 17}, {"12      ", 19}, {"123", 20}};
  for (const auto& c : cases) {
    caller.When("(", "\r");
    std::string field = c.field;
    int row = 4, col = 11;
    // The check runs 0.2 seconds into InputLine, while it is still waiting for a key.
    m.clock.ScheduleIn(0.2, [&] {
      EXPECT_EQ(caller.CursorCol(), c.cursor_col) << c.field;
      EXPECT_EQ(m.screen.CursorCol(), c.cursor_col) << c.field;
    });
    const InputResult input = InputLine(door, {.prompt = "Code",
                                               .prompt_attr = {Colour::White, Colour::Black},
                                               .value = field,
                                               .field_attr = {Colour::Yellow, Colour::Blue},
                                               .row = row,
                                               .col = col,
                                               .char_set = CharSet::Digits,
                                               .case_rule = CaseRule::AsTyped,
                                               .erase = false});
    EXPECT_EQ(input.exit, InputExit::Enter);
  }
}

TEST_F(PromptTest, FieldAndPromptShowInTheirColours) {
  caller.When("(", "ab\r");
  std::string field(4, ' ');
  // Row and column 0 make InputLine start at the current cursor, set to 6,3 just before, and the
  // result reports that position.
  int row = 0, col = 0;
  GotoRowCol(door, 6, 3);
  const InputResult input = InputLine(door, {.prompt = "Name",
                                             .prompt_attr = {Colour::White, Colour::Black},
                                             .value = field,
                                             .field_attr = {Colour::White, Colour::Red},
                                             .row = row,
                                             .col = col,
                                             .char_set = CharSet::Printable,
                                             .case_rule = CaseRule::AsTyped,
                                             .erase = false});
  EXPECT_EQ(input.row, 6);
  EXPECT_EQ(input.col, 3);
  // Colour 15 is bright white and 0 black: the prompt's colours. Background 4 is red, the field's
  // colour.
  EXPECT_EQ(caller.Foreground(6, 3), 15);
  EXPECT_EQ(caller.Background(6, 3), 0);
  EXPECT_EQ(caller.Row(6), "  Name (ab  )");
  EXPECT_EQ(caller.Foreground(6, 9), 15);  // the typed 'a'
  EXPECT_EQ(caller.Background(6, 9), 4);
  EXPECT_EQ(caller.Background(6, 12), 4);  // the rest of the field
  EXPECT_EQ(caller.Background(6, 13), 0);  // ")"
  // The prompt fills columns 3 to 6, "(" is at 8, the 4-wide field at 9 to 12 and ")" at 13, so
  // the cursor ends at 14.
  EXPECT_EQ(caller.CursorCol(), 14);       // after ")"
  // After input the local cursor is left hidden.
  EXPECT_FALSE(m.screen.CursorVisible());
  ExpectSameScreens(1, 24);
}

TEST_F(PromptTest, MaskedFieldShowsAsterisksOnBothScreens) {
  // The '9' is removed by BS and replaced by '8', leaving seven typed characters and so seven
  // asterisks.
  caller.When("(", "Secret9\b8\r");
  std::string field(15, ' ');
  int row = 2, col = 1;
  const InputResult input = InputLine(door, {.prompt = "Password",
                                             .prompt_attr = {Colour::White, Colour::Black},
                                             .value = field,
                                             .field_attr = {Colour::White, Colour::Red},
                                             .row = row,
                                             .col = col,
                                             .char_set = CharSet::Printable,
                                             .case_rule = CaseRule::AsTyped,
                                             .erase = false,
                                             .mask = true});
  EXPECT_EQ(input.text, "Secret8        ");
  EXPECT_EQ(caller.Row(2), "Password (*******        )");
  EXPECT_EQ(LocalRow(2), "Password (*******        )");
  // Only asterisks go down the line; the typed text never does.
  EXPECT_EQ(m.serial.Sent().find("Secret"), std::string::npos);
}

TEST_F(PromptTest, InputTimesOutAfter180SecondsWithoutAnAcceptedKey) {
  const double start = m.clock.Now();
  door.InactivityLimit = 35;   // InputLine keeps its own limit
  // The accepted 'a' at 100 seconds restarts the 180-second count, and the refused 0x01 at 200
  // does not, so the time-out comes at 100 + 180 = 280.
  caller.Type("a", 100.0);     // restarts the count
  caller.Type("\x01", 200.0);  // not a character of the set: does not
  std::string field(6, ' ');
  int row = 1, col = 1;
  const InputResult input = InputLine(door, {.prompt = "Area code",
                                             .prompt_attr = {Colour::White, Colour::Black},
                                             .value = field,
                                             .field_attr = {Colour::Yellow, Colour::Blue},
                                             .row = row,
                                             .col = col,
                                             .char_set = CharSet::Printable,
                                             .case_rule = CaseRule::AsTyped,
                                             .erase = false});
  EXPECT_EQ(input.exit, InputExit::TimedOut);
  EXPECT_NEAR(Since(start), 280.0, 1.0);
  EXPECT_EQ(input.text, "a     ");
  EXPECT_EQ(door.InactivityLimit, 180);
  // "Area code" is 9 characters, so the field starts at column 12 and the cursor stays behind the
  // single 'a'.
  EXPECT_EQ(caller.CursorCol(), 13);  // where typing stopped
}

// A dropped carrier ends InputLine at once and is reported as TimedOut, with the characters typed
// so far kept in the text.
TEST_F(PromptTest, InputEndsWhenTheCarrierDrops) {
  const double start = m.clock.Now();
  caller.Type("12", 1.0);
  caller.HangUp(3.0);
  std::string field(8, ' ');
  int row = 1, col = 1;
  const InputResult input = InputLine(door, {.prompt = "Password",
                                             .prompt_attr = {Colour::White, Colour::Black},
                                             .value = field,
                                             .field_attr = {Colour::White, Colour::Red},
                                             .row = row,
                                             .col = col,
                                             .char_set = CharSet::Printable,
                                             .case_rule = CaseRule::AsTyped,
                                             .erase = false});
  EXPECT_EQ(input.exit, InputExit::TimedOut);
  EXPECT_NEAR(Since(start), 3.0, 0.3);
  EXPECT_EQ(input.text, "12      ");
}

// With erase set, the row is cleared on both screens and the cursor goes back to the start column,
// while the text still returns padded.
TEST_F(PromptTest, ErasedInputLeavesTheRowBlank) {
  caller.When("(", "42\r");
  std::string field(3, ' ');
  int row = 8, col = 5;
  const InputResult input = InputLine(door, {.prompt = "Number",
                                             .prompt_attr = {Colour::White, Colour::Black},
                                             .value = field,
                                             .field_attr = {Colour::Yellow, Colour::Blue},
                                             .row = row,
                                             .col = col,
                                             .char_set = CharSet::Digits,
                                             .case_rule = CaseRule::AsTyped,
                                             .erase = true});
  EXPECT_EQ(input.text, "42 ");
  EXPECT_EQ(caller.Row(8), "");
  EXPECT_EQ(LocalRow(8), "");
  EXPECT_EQ(caller.CursorCol(), 5);
  EXPECT_EQ(m.screen.CursorCol(), 5);
}

}  // namespace
}  // namespace cs
