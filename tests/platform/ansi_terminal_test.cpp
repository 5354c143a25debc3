#include "platform/ansi_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sim/sim_caller.h"
#include "platform/sim/sim_machine.h"

namespace cs {
namespace {

std::string TrimmedRow(const TextScreen& s, int row) {
  std::string t = s.RowText(row);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

struct Rendered {
  std::string input;
  int row, col;          // a cell to look at
  std::string row_text;  // that row, trailing blanks removed
  int attr;              // that cell's attribute
  int cursor_row, cursor_col;
};

void PrintTo(const Rendered& r, std::ostream* os) {
  std::string shown;
  for (char ch : r.input.substr(0, 60)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    } else {
      shown += ch;
    }
  }
  *os << '"' << shown << (r.input.size() > 60 ? "...\"" : "\"");
}

class AnsiRendering : public ::testing::TestWithParam<Rendered> {};

TEST_P(AnsiRendering, DrawsLikeAPcConsole) {
  const Rendered& c = GetParam();
  TextScreen screen;
  AnsiTerminal term(screen, 25);
  term.Write(c.input);
  EXPECT_EQ(TrimmedRow(screen, c.row), c.row_text);
  EXPECT_EQ(screen.At(c.row, c.col).attr, c.attr);
  EXPECT_EQ(screen.CursorRow(), c.cursor_row);
  EXPECT_EQ(screen.CursorCol(), c.cursor_col);
}

const std::string k80(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiRendering,
    ::testing::Values(
        Rendered{"Hi\r\nthere", 2, 1, "there", 0x07, 2, 6},
        // The cursor leaves the last column at once, so CR LF after a full row leaves a
        // blank row (as on the PC) and CR alone does not.
        Rendered{k80 + "\r\nnext", 3, 1, "next", 0x07, 3, 5},
        Rendered{k80 + "\rnext", 2, 1, "next", 0x07, 2, 5},
        Rendered{k80 + "\x1b[1;33mA", 2, 1, "A", 0x0E, 2, 2},
        // Bright, blink, background, reverse, reset; bold brightens the default grey too.
        Rendered{"\x1b[1;33;44mA", 1, 1, "A", 0x1E, 1, 2},
        Rendered{"\x1b[1mA", 1, 1, "A", 0x0F, 1, 2}, Rendered{"\x1b[5;31mA", 1, 1, "A", 0x84, 1, 2},
        Rendered{"\x1b[7mA", 1, 1, "A", 0x70, 1, 2},
        Rendered{"\x1b[1;32mx\x1b[0mA", 1, 2, "xA", 0x07, 1, 3},
        // Every byte of the PC character set is a glyph, C1 range and control symbols too.
        Rendered{"\x80\x9b\xcd\x01\x1a", 1, 2, "\x80\x9b\xcd\x01\x1a", 0x07, 1, 6},
        Rendered{"a\tb", 1, 9, "a       b", 0x07, 1, 10},
        // Clearing fills with the current colours and homes the cursor.
        Rendered{"abc\x1b[44m\x1b[2J", 1, 1, "", 0x17, 1, 1},
        Rendered{"\x1b[5;10HX", 5, 10, "         X", 0x07, 5, 11},
        Rendered{"\x1b[3;4H\x1b[s\x1b[20;1Hxx\x1b[uY", 3, 4, "   Y", 0x07, 3, 5},
        Rendered{"abcdef\x1b[3D\x1b[K", 1, 1, "abc", 0x07, 1, 4},
        // Sequences a DOS console does not know are swallowed, never shown.
        Rendered{"\x1b[?25l\x1b[2;5r\x1b[=7hok", 1, 1, "ok", 0x07, 1, 3},
        Rendered{"\x1b[" + std::string(10000, '1') + "mok", 1, 1, "ok", 0x07, 1, 3},
        // A control code breaks a sequence off; a lone ESC is dropped.
        Rendered{"\x1b[1\r\x1bZok", 1, 1, "Zok", 0x07, 1, 4},
        // More parameters than a console driver holds: those past the sixteenth are ignored,
        // numbers too large to mean anything are taken as the largest; the text goes on.
        Rendered{"\x1b[" + std::string(17, ';') + "mok", 1, 1, "ok", 0x07, 1, 3},
        Rendered{"\x1b[" + std::string(30, ';') + "1;31mok", 1, 1, "ok", 0x07, 1, 3},
        Rendered{"\x1b[" + std::string(15, ';') + "1;31mok", 1, 1, "ok", 0x0F, 1, 3},
        Rendered{"\x1b[5;10" + std::string(15, ';') + "HX", 5, 10, "         X", 0x07, 5, 11},
        Rendered{"\x1b[3;" + std::string(25, '9') + "HX", 3, 80, std::string(79, ' ') + "X", 0x07,
                 4, 1},
        Rendered{"\x1b[1:2:3:4:5:6:7:8:9:1:2:3:4:5:6:7:8mok", 1, 1, "ok", 0x07, 1, 3}));

TEST(AnsiTerminal, EscapeSplitAcrossWritesStillActs) {
  TextScreen screen;
  AnsiTerminal term(screen, 25);
  term.Write("\x1b");
  term.Write("[1;3");
  term.Write("1mR");
  EXPECT_EQ(screen.At(1, 1).ch, 'R');
  EXPECT_EQ(screen.At(1, 1).attr, 0x0C);
}

TEST(AnsiTerminal, ScrollsOnlyItsOwnRows) {
  TextScreen screen;
  screen.WriteText(25, 1, "status band", {Colour::Black, Colour::LightGrey});
  AnsiTerminal term(screen, 24);
  term.Write("first\r\n");
  for (int i = 0; i < 23; ++i) term.Write("line\r\n");
  EXPECT_EQ(TrimmedRow(screen, 1), "line");
  EXPECT_EQ(TrimmedRow(screen, 25), "status band");
  EXPECT_EQ(screen.CursorRow(), 24);
  term.Write("\x1b[25;1Hbottom");  // row 25 is beyond its rows
  EXPECT_EQ(TrimmedRow(screen, 24), "bottom");
  EXPECT_EQ(TrimmedRow(screen, 25), "status band");
}

TEST(AnsiTerminal, AnswersCursorPositionRequest) {
  TextScreen screen;
  AnsiTerminal term(screen, 25);
  std::string answer;
  term.reply = [&](std::string_view a) { answer += a; };
  term.Write("\x1b[7;12H\x1b[6n");
  EXPECT_EQ(answer, "\x1b[7;12R");
}

struct Caller : ::testing::Test {
  sim::SimMachine m;
  sim::SimCaller caller{m.clock};
  sim::DirectLine line{m.serial, caller};
  Caller() { m.serial.Open(PortSettings{}); }
  std::string Typed() {
    std::string out;
    while (m.serial.Available() > 0) out += static_cast<char>(m.serial.ReadChar());
    return out;
  }
};

TEST_F(Caller, ScriptTypesWhenTextIsDrawnAgainNotWhenItIsStillThere) {
  caller.When("Press ENTER", "\r", 1.0);
  caller.When("Press ENTER", "x", 1.0);
  m.serial.SendString("Press ENTER ");
  EXPECT_EQ(Typed(), "");  // typed one second later
  m.clock.WaitSeconds(1.0);
  EXPECT_EQ(Typed(), "\r");
  m.serial.SendString("\r\n");  // the old prompt is still on the screen
  m.clock.WaitSeconds(2.0);
  EXPECT_EQ(Typed(), "");
  m.serial.SendString("Press ENTER");
  m.clock.WaitSeconds(2.0);
  EXPECT_EQ(Typed(), "x");
  EXPECT_TRUE(caller.ScriptDone());
}

TEST_F(Caller, TypingIsPacedAndHangingUpDropsTheCarrier) {
  caller.SetTypingInterval(0.5);
  caller.Type("ab", 1.0);
  m.clock.WaitSeconds(1.2);
  EXPECT_EQ(Typed(), "a");
  m.clock.WaitSeconds(0.5);
  EXPECT_EQ(Typed(), "b");

  caller.HangUpWhen("bye");
  m.serial.SendString("bye");
  EXPECT_TRUE(m.serial.CarrierLost());
  caller.Type("z");
  m.serial.SendString("lost");
  EXPECT_EQ(Typed(), "");
  EXPECT_FALSE(caller.Shows("lost"));
}

}  // namespace
}  // namespace cs
