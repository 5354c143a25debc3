/*
 * Tests ShowTextFile, which sends a text file to the caller and the local screen line by line and
 * then waits for ENTER. Each test writes its file into a fresh temporary folder and reads the
 * bytes that left the serial port or the cells on either screen. The parameterised cases pin the
 * exact bytes sent for each shape of file. The other tests cover the wait and its 120-second
 * limit, a missing or unreadable path, carrier loss, local mode and binary content.
 */
#include "door/console/text_file.h"

#include <fstream>
#include <random>

#include "door/console/output.h"
#include "tests/door/console/console_fixture.h"
#include "tests/support/temp_folder.h"

namespace cs {
namespace {

class TextFileTest : public ConsoleTest {
 protected:
  // Every test writes under the same name, so the folder holds one file; the full path returned
  // goes straight to ShowTextFile.
  std::filesystem::path Write(const std::string& bytes) {
    folder.Write("CSWELCUM.ANS", bytes);
    return folder / "CSWELCUM.ANS";
  }

  testing::TempFolder folder;
  // Bound to the folder's path, so it must stay declared after folder: members are built in
  // declaration order.
  const std::filesystem::path& dir = folder.path();
};

struct Pieces {
  std::string name;
  std::string file;
  std::string sent;  // what the caller receives
};

// Lets gtest name a failing case by its name instead of printing the file's bytes.
void PrintTo(const Pieces& p, std::ostream* os) { *os << p.name; }

class TextFilePieces : public TextFileTest, public ::testing::WithParamInterface<Pieces> {};

// The caller's ENTER at 5 seconds ends the wait, so the only variable left is what was sent.
TEST_P(TextFilePieces, SendsTheFileLineByLine) {
  const Pieces& p = GetParam();
  const auto path = Write(p.file);
  caller.Type("\r", 5.0);
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::Shown);
  EXPECT_EQ(m.serial.Sent(), p.sent);
}

const std::string k1000(1000, 'a');
const std::string k500(500, 'b');

// Each line goes out with CR LF in pieces of at most 1000, so a 2500-character line leaves as
// 1000, 1000 and 500. The text after the last line end goes out as a line of its own even when it
// is empty: "one\r\ntwo\r\n" gains a third CR LF, and an empty file sends just CR LF. A Ctrl-Z
// that begins a line ends the text; after other characters it is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFilePieces,
    ::testing::Values(Pieces{"Empty", "", "\r\n"},
                      Pieces{"EndsWithLineEnd", "one\r\ntwo\r\n", "one\r\ntwo\r\n\r\n"},
                      Pieces{"LastLineOpen", "one\r\ntwo", "one\r\ntwo\r\n"},
                      Pieces{"LongLineInPieces", k1000 + k1000 + k500 + "\r\n",
                             k1000 + "\r\n" + k1000 + "\r\n" + k500 + "\r\n\r\n"},
                      Pieces{"PieceOfExactly1000", k1000 + "\r\nx", k1000 + "\r\nx\r\n"},
                      Pieces{"CrAfterAFullPiece", k1000 + "\rx", k1000 + "\r\n\rx\r\n"},
                      Pieces{"CtrlZEndsTheText", "one\r\n\x1a", "one\r\n\r\n"},
                      Pieces{"CtrlZBeforeARecord", "one\r\n\x1aSAUCE00 art\r\nmore", "one\r\n\r\n"},
                      Pieces{"CtrlZInsideALine", "one\x1a\r\n", "one\x1a\r\n\r\n"},
                      Pieces{"LineFeedsOnly", "one\ntwo\n", "one\r\ntwo\r\n\r\n"},
                      Pieces{"EscapesUntouched", "\x1b[1;33mHi\x1b[0m\r\n",
                             "\x1b[1;33mHi\x1b[0m\r\n\r\n"}));

TEST_F(TextFileTest, ShownOnBothScreensThenWaitsForEnter) {
  const auto path = Write(
      "\x1b[2J\x1b[1;36m\xc9\xcd\xcd\xcd\xbb\r\n"
      "\x1b[0;44m Welcome \x1b[0m\r\n"
      "Press ENTER to continue.\r\n");
  const double start = m.clock.Now();
  // Letters are not shown (so the second step never runs) and restart the 120 seconds.
  caller.When("Press ENTER", "xyz", 100.0);
  caller.When("xyz", "\r", 1.0);
  caller.Type("\r", 200.0);
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::Shown);
  // 200 seconds is past the 120-second limit, which is only possible because the letters at 100
  // restarted the count.
  EXPECT_NEAR(Since(start), 200.0, 0.5);
  EXPECT_EQ(caller.Row(1), "\xc9\xcd\xcd\xcd\xbb");
  EXPECT_EQ(caller.Foreground(1, 1), 11);
  EXPECT_EQ(caller.Background(2, 2), 1);
  EXPECT_EQ(caller.Row(3), "Press ENTER to continue.");
  // Three lines put the cursor on row 4; the empty line after the last CR LF moves it to row 5.
  EXPECT_EQ(caller.CursorRow(), 5);
  ExpectSameScreens(1, 24);
}

TEST_F(TextFileTest, WaitEndsAfter120SecondsWithoutAKey) {
  const auto path = Write("hello\r\n");
  const double start = m.clock.Now();
  caller.Type("a", 60.0);  // restarts the count
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::NoAnswer);
  // The letter at 60 restarts the count, so the wait ends at 60 + 120 = 180.
  EXPECT_NEAR(Since(start), 180.0, 1.0);
}

TEST_F(TextFileTest, MissingFileShowsNothingAndDoesNotWait) {
  const double start = m.clock.Now();
  EXPECT_EQ(ShowTextFile(door, dir / "NOFILE.ASC"), TextFileResult::NotFound);
  EXPECT_EQ(ShowTextFile(door, dir),
            TextFileResult::NotReadable);  // a folder cannot be read as a file
  EXPECT_EQ(m.serial.Sent(), "");
  // Neither failure touches the clock.
  EXPECT_EQ(Since(start), 0.0);
}

TEST_F(TextFileTest, CarrierLostMidFileStopsSending) {
  std::string file;
  for (int i = 1; i <= 20; ++i) file += "line " + std::to_string(i) + "\r\n";
  const auto path = Write(file);
  const double start = m.clock.Now();
  caller.HangUpWhen("line 5");
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::NoAnswer);
  EXPECT_EQ(m.serial.Sent().find("line 6"), std::string::npos);
  EXPECT_LT(Since(start), 1.0);  // no wait for ENTER
}

TEST_F(TextFileTest, CarrierLostDuringTheWait) {
  const auto path = Write("Press ENTER\r\n");
  const double start = m.clock.Now();
  caller.HangUpWhen("Press ENTER", 30.0);
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::NoAnswer);
  // The lost carrier ends the wait at once, not after 120 seconds.
  EXPECT_NEAR(Since(start), 30.0, 0.3);
}

TEST_F(TextFileTest, LocalModeShowsLocallyAndOnlyTheLocalEnterCounts) {
  door.session.LocalMode = true;
  line.Hangup();
  const auto path = Write("\x1b[1;31mLocal\x1b[0m welcome\r\n");
  const double start = m.clock.Now();
  // In local mode the serial ENTER at 1 second is ignored; only the local keyboard at 20 seconds
  // ends the wait.
  m.clock.ScheduleIn(1.0, [&] { m.serial.Deliver("\r"); });  // not listened to
  m.keyboard.Press(kEnter, start + 20.0);
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::Shown);
  EXPECT_NEAR(Since(start), 20.0, 0.3);
  EXPECT_EQ(m.serial.Sent(), "");
  EXPECT_EQ(LocalRow(1), "Local welcome");
  EXPECT_EQ(m.screen.At(1, 1).attr, (Attr{Colour::LightRed, Colour::Black}.Byte()));
}

TEST_F(TextFileTest, BinaryContentAndAHugeLineArriveUnchanged) {
  std::mt19937 rng(7);
  std::string file;
  for (int i = 0; i < 5000; ++i) {
    const auto c = static_cast<char>(rng() & 0xFF);
    file += c == '\x1a' ? '\x1b' : c;  // Ctrl-Z would end the text
  }
  file += "\r\n" + std::string(10000, '#') + "\r\n\x1b[" + std::string(3000, '9') + "m";
  std::string expected;
  std::size_t line_start = 0;
  // What goes out: every line, in pieces of at most 1000, each with CR LF.
  for (std::size_t i = 0; i <= file.size(); ++i) {
    if (i < file.size() && file[i] != '\n') continue;
    std::string text = file.substr(line_start, i - line_start);
    if (i < file.size() && !text.empty() && text.back() == '\r') text.pop_back();
    do {
      expected += text.substr(0, 1000) + "\r\n";
      text.erase(0, std::min<std::size_t>(1000, text.size()));
    } while (!text.empty());
    line_start = i + 1;
  }
  const auto path = Write(file);
  caller.Type("\r", 5.0);
  EXPECT_EQ(ShowTextFile(door, path), TextFileResult::Shown);
  EXPECT_EQ(m.serial.Sent(), expected);
}

}  // namespace
}  // namespace cs
