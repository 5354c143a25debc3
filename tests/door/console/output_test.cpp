#include "door/console/output.h"

#include <functional>
#include <vector>

#include "door/base/session_stop.h"
#include "tests/door/console/console_fixture.h"

namespace cs {
namespace {

const std::string E = "\x1b[";

using OutputTest = ConsoleTest;

// Each step runs on the colour state the steps before it left behind.
TEST_F(OutputTest, ColourSequencesAreSentOnlyForWhatChanges) {
  struct Step {
    Fore fg;
    Colour bg;
    FromColour from;
    std::string expected;
  };
  using enum Colour;
  constexpr FromColour kKept = FromColour::Remembered;
  const Step steps[] = {
      {LightGrey, Black, kKept, E + "37;40m"},    // first build: no reset code
      {LightGrey, Black, kKept, ""},              // nothing changed
      {White, Black, kKept, E + "1;37m"},         // bright on
      {LightGrey, Black, kKept, E + "0;37;40m"},  // bright off needs a reset and a full resend
      {LightGrey, Blue, kKept, E + "44m"},
      {Yellow, Blue, kKept, E + "1;33m"},
      {Blinking(Yellow), Blue, kKept, E + "5m"},
      {Blinking(Yellow), Blue, FromColour::Unknown, E + "5;1;33;44m"},  // only what is on
      {Yellow, Blue, kKept, E + "0;1;33;44m"},                          // blink off
      {LightGrey, LightBlue, kKept, E + "0;37m"},  // a bright background has no code
      {LightGrey, LightBlue, kKept, ""},           // remembered unchanged
      {Red, LightBlue, kKept, E + "31m"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ColourSequence(door, s.fg, s.bg, s.from), s.expected)
        << "fg " << s.fg.Number() << " bg " << ColourNumber(s.bg);
  }
}

TEST_F(OutputTest, LineEndsWithCrAloneWhenTheTerminalHasWrapped) {
  const struct {
    std::size_t length;
    std::string end;
  } cases[] = {{0, "\r\n"}, {79, "\r\n"}, {80, "\r"}, {81, "\r\n"}, {160, "\r"}};
  for (const auto& c : cases) {
    m.serial.ClearSent();
    SendLine(door, Colour::LightGrey, Colour::Black, std::string(c.length, 'x'));
    const std::string& sent = m.serial.Sent();
    EXPECT_EQ(sent.substr(sent.size() - c.end.size()), c.end) << c.length << " characters";
    EXPECT_NE(sent[sent.size() - c.end.size() - 1], '\r') << c.length << " characters";
  }
}

TEST_F(OutputTest, FullRowFollowedByNextLineLeavesNoGapOnEitherScreen) {
  ClearScreen(door, Colour::LightGrey, Colour::Black);
  SendLine(door, Colour::Yellow, Colour::Blue, std::string(80, '='));
  SendText(door, Colour::LightRed, Colour::Black, "next");
  SendLine(door, Colour::LightRed, Colour::Black, " line");
  EXPECT_EQ(caller.Row(1), std::string(80, '='));
  EXPECT_EQ(caller.Row(2), "next line");
  EXPECT_EQ(caller.Foreground(1, 80), 14);
  EXPECT_EQ(caller.Background(1, 80), 1);
  EXPECT_EQ(caller.Foreground(2, 1), 12);
  EXPECT_EQ(caller.CursorRow(), 3);
  EXPECT_EQ(caller.CursorCol(), 1);
  ExpectSameScreens(1, 24);
  EXPECT_EQ(m.screen.CursorRow(), 3);
}

TEST_F(OutputTest, AnsiFlagDecidesWhichOperationsSendColours) {
  const struct {
    int ansi;
    std::string expected;
  } cases[] = {
      {0, "Hi\r\n" + E + "2J" + E + "3;4H"},
      {1, E + "1;33;40mHi\r\n" + E + "37;44m" + E + "2J" + E + "3;4H"},
      {2, "Hi\r\n" + E + "37;44m" + E + "2J" + E + "3;4H"},
  };
  for (const auto& c : cases) {
    door.colour = CurrentColour{};
    door.drop.AnsiFlag = c.ansi;
    m.serial.ClearSent();
    SendLine(door, Colour::Yellow, Colour::Black, "Hi");
    ClearScreen(door, Colour::LightGrey, Colour::Blue);
    GotoRowCol(door, 3, 4);
    EXPECT_EQ(m.serial.Sent(), c.expected) << "AnsiFlag " << c.ansi;
  }
  // Cleared in the given colours with the cursor at home, on both screens; the status row
  // of the local screen is not part of the text area.
  EXPECT_EQ(caller.Background(10, 10), 1);
  EXPECT_EQ(m.screen.At(10, 10).attr, (Attr{Colour::LightGrey, Colour::Blue}.Byte()));
  EXPECT_EQ(caller.CursorRow(), 3);
  EXPECT_EQ(caller.CursorCol(), 4);
}

// A caller's "+++" echoed back would be the board modem's escape to command mode: no run of
// '+' longer than two goes down the line, across calls too; anything else ends the run.
TEST_F(OutputTest, NeverThreePlusSignsInARow) {
  const struct {
    std::vector<std::string> sent;
    std::string expected;
  } cases[] = {
      {{"a+++b"}, "a++b"},
      {{"++", "+", "+"}, "++"},
      {{"+", "x", "++", "+"}, "+x++"},
      {{"1+1=2", "++"}, "1+1=2++"},
  };
  for (const auto& c : cases) {
    Transmit(door, "x");  // ends any run a case before left
    m.serial.ClearSent();
    for (const auto& bytes : c.sent) Transmit(door, bytes);
    EXPECT_EQ(m.serial.Sent(), c.expected) << ::testing::PrintToString(c.sent);
  }
}

TEST_F(OutputTest, CursorOutsideTheScreenMovesNothing) {
  GotoRowCol(door, 5, 6);
  m.serial.ClearSent();
  for (auto [row, col] : {std::pair{26, 1}, {0, 5}, {5, 0}, {5, 81}}) {
    GotoRowCol(door, row, col);
    EXPECT_EQ(m.screen.CursorRow(), 5);
    EXPECT_EQ(m.screen.CursorCol(), 6);
  }
  EXPECT_EQ(m.serial.Sent(), "");
  GotoRowCol(door, 25, 80);
  EXPECT_EQ(m.serial.Sent(), E + "25;80H");
  EXPECT_EQ(caller.CursorRow(), 25);
}

// Without a carrier the modem reads what it gets as commands: every output ends the session
// before it sends anything.
TEST_F(OutputTest, LostCarrierEndsTheSessionBeforeAnythingIsSent) {
  line.Hangup();
  const std::vector<std::function<void()>> outputs = {
      [&] { BlankLines(door, 2); },
      [&] { ClearScreen(door, Colour::LightGrey, Colour::Black); },
      [&] { GotoRowCol(door, 2, 2); },
      [&] { SendText(door, Colour::LightGrey, Colour::Black, "x"); },
      [&] { SendLine(door, Colour::LightGrey, Colour::Black, "x"); },
      [&] { SendRaw(door, "x"); },
      [&] { Transmit(door, "\b \b"); },
  };
  for (const auto& output : outputs) {
    door.session.LocalMode = false;  // the session's end leaves the door local
    EXPECT_THROW(output(), SessionStop);
  }
  EXPECT_EQ(m.serial.Sent(), "");
}

TEST_F(OutputTest, LocalModeDrawsLocallyAndSendsNothing) {
  door.session.LocalMode = true;
  line.Hangup();  // not even looked at
  ClearScreen(door, Colour::LightGrey, Colour::Black);
  SendLine(door, Colour::Yellow, Colour::Black, "local only");
  BlankLines(door, 1);
  GotoRowCol(door, 10, 3);
  SendRaw(door, "\x1b[1;31mred");
  std::vector<Cell> cells;
  std::string repaint;
  MirrorRegion(door, {2, 4, 2, 10}, cells, repaint);
  EXPECT_EQ(m.serial.Sent(), "");
  EXPECT_EQ(LocalRow(1), "local only");
  EXPECT_EQ(LocalRow(10), "  red");
  EXPECT_EQ(m.screen.At(10, 3).attr, (Attr{Colour::LightRed, Colour::Black}.Byte()));
}

TEST_F(OutputTest, RawTextReachesTheCallerUnchangedAndLooksTheSameLocally) {
  m.screen.WriteText(25, 1, "status", {Colour::Black, Colour::LightGrey});
  const std::string art =
      "\x1b[2J\x1b[1;33;44m\xc9\xcd\xcd\xbb\x1b[0m Welcome\r\n"
      "\x1b[5;31mblink\x1b[0m \x1b[s\x1b[10;70Hfar\x1b[u\x80\x9f back\r\n" +
      std::string(120, '#') + "\r\n";
  ClearScreen(door, Colour::LightGrey, Colour::Black);
  m.serial.ClearSent();
  SendRaw(door, art.substr(0, 12));  // an escape code split between two writes
  SendRaw(door, art.substr(12));
  EXPECT_EQ(m.serial.Sent(), art);
  EXPECT_EQ(caller.Row(1), "\xc9\xcd\xcd\xbb Welcome");
  EXPECT_EQ(caller.Row(2), "blink \x80\x9f back");
  EXPECT_EQ(caller.At(1, 1).attr, (Attr{Colour::Yellow, Colour::Blue}.Byte()));
  EXPECT_TRUE(caller.Blinks(2, 1));
  EXPECT_EQ(caller.Row(10).substr(69), "far");
  ExpectSameScreens(1, 24);
  EXPECT_EQ(m.screen.CursorRow(), caller.CursorRow());
  EXPECT_EQ(LocalRow(25), "status");
}

TEST_F(OutputTest, RawTextStartsWhereOtherOutputLeftTheCursor) {
  ClearScreen(door, Colour::LightGrey, Colour::Black);
  SendRaw(door, "\x1b[1;32mgreen ");
  GotoRowCol(door, 5, 10);
  SendText(door, Colour::Yellow, Colour::Blue, "yellow ");
  SendRaw(door, "raw \x1b[0;36mcyan");
  EXPECT_EQ(LocalRow(5), "         yellow raw cyan");
  EXPECT_EQ(m.screen.At(5, 17).attr, (Attr{Colour::Yellow, Colour::Blue}.Byte()));
  EXPECT_EQ(m.screen.At(5, 21).attr, (Attr{Colour::Cyan, Colour::Black}.Byte()));
  ExpectSameScreens(1, 24);
}

TEST_F(OutputTest, MirrorRepaintsTheWindowRectangleOnTheCallersScreen) {
  // A window's inner area at rows 11..11, columns 30..40 takes rows 10..13, 27..41.
  m.screen.SetAttrRect({10, 27, 13, 41}, {Colour::Yellow, Colour::Blue});
  m.screen.WriteText(11, 30, "Hello there", {Colour::Yellow, Colour::Blue});
  std::vector<Cell> cells;
  std::string out;
  MirrorRegion(door, {11, 30, 11, 40}, cells, out);
  EXPECT_EQ(cells.size(), 4u * 15u);
  const std::string blank(15, ' ');
  EXPECT_EQ(out, E + "10;27H" + E + "1;33;44m" + blank + E + "11;27H   Hello there " + E +
                     "12;27H" + blank + E + "13;27H" + blank);

  Transmit(door, out);
  for (int r = 10; r <= 13; ++r)
    for (int c = 27; c <= 41; ++c) ASSERT_EQ(caller.At(r, c), m.screen.At(r, c));

  // A blinking cell sends no background code; the first cell's sequence is always forced.
  m.screen.Put(
      10, 27,
      Cell{'*', static_cast<std::uint8_t>(0x80 | (Attr{Colour::LightRed, Colour::Black}.Byte()))});
  out.clear();
  MirrorRegion(door, {11, 30, 11, 40}, cells, out);
  const std::string start = E + "10;27H" + E + "1;31m*" + E + "33;44m ";
  EXPECT_EQ(out.substr(0, start.size()), start);
}

TEST_F(OutputTest, MirrorWithoutAnsiSendsOnlyPositionsAndCharacters) {
  door.drop.AnsiFlag = 0;
  m.screen.WriteText(1, 1, "ab", {Colour::Yellow, Colour::Blue});
  std::vector<Cell> cells;
  std::string out;
  MirrorRegion(door, {2, 4, 1, 2}, cells, out);  // rows 1..3, columns 1..3
  EXPECT_EQ(out, E + "1;1Hab " + E + "2;1H   " + E + "3;1H   ");
}

}  // namespace
}  // namespace cs
