/*
 * Tests the reading of a DORINFO drop file, layer by layer. ReadDropFileLine cuts raw bytes into
 * lines of at most 75 characters. ParseDropFileLines needs at least eleven lines and keeps twelve.
 * ParseLineSettings decodes the speed, parity and data-bits line, and InterpretDropFile turns the
 * twelve lines into a DropFileInfo with a session deadline. ReadDropFile ties these together for
 * the file named by cfg.DropFilePath: it reports an unusable name on screen and switches to local
 * mode when the speed is 0.
 */
#include "door/bbsfiles/drop_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "door/session/bbs_files.h"
#include "tests/support/door_rig.h"

namespace cs {
namespace {

using testing::DoorRig;
using testing::DorinfoBytes;

// ReadDropFileLine advances the position it is given and sets the error flag at end of file. For
// example, "abc\r\ndef" yields "abc" and moves the position to 5, just past the CR LF.
TEST(DropFileLine, ReadTable) {
  struct Case {
    std::string bytes;
    std::string line;
    std::size_t next;
    bool error;
  };
  // The buffer holds 75 characters. s75 fits exactly, so its CR LF is still consumed (position
  // 77). s76 overflows by one, so the read stops at 75 and its last 'b' is left for the next call.
  const std::string s75(75, 'a'), s76(76, 'b');
  const std::vector<Case> cases = {
      {"abc\r\ndef", "abc", 5, false},
      {"\r\nx", "", 2, false},
      {s75 + "\r\nx", s75, 77, false},               // a full buffer still takes its line end
      {s76 + "\r\n", s76.substr(0, 75), 75, false},  // longer lines are split
      {"b\r\n", "b", 3, false},
      {"abc", "abc", 3, true},  // end of file before the buffer is full
      {s75, s75, 75, false},
      {"", "", 0, true},
      {"unix\nline", "unix", 5, false},  // a lone LF ends a line too
      {"a\rb\r\n", "a\rb", 5, false},    // a lone CR stays in the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Every case starts at 0 with no error, so each row describes one first read only.
    std::size_t pos = 0;
    bool error = false;
    EXPECT_EQ(ReadDropFileLine(c.bytes, pos, error), c.line);
    EXPECT_EQ(pos, c.next);
    EXPECT_EQ(error, c.error);
  }
}

// Builds "line1\r\nline2\r\n..." for n lines. With last_line_end false the final CR LF is dropped,
// so NumberedLines(2, false) is "line1\r\nline2".
std::string NumberedLines(int n, bool last_line_end = true) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += "line" + std::to_string(i) + (i < n || last_line_end ? "\r\n" : "");
  return out;
}

// error_line is 0 on success, otherwise the 1-based number of the first missing line. Ten lines
// fail at 11 and an empty file fails at 1, while eleven lines pass with an empty twelfth line.
TEST(DropFileLines, CountTable) {
  struct Case {
    std::string name;
    std::string bytes;
    int error_line;
    std::string line12;
  };
  const std::vector<Case> cases = {
      {"12 lines", NumberedLines(12), 0, "line12"},
      {"12th without line end", NumberedLines(12, false), 0, "line12"},
      {"13 lines", NumberedLines(13), 0, "line12"},
      {"11 lines", NumberedLines(11), 0, ""},
      {"10 lines", NumberedLines(10), 11, ""},
      {"empty", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DropFileLines parsed = ParseDropFileLines(c.bytes);
    EXPECT_EQ(parsed.error_line, c.error_line);
    if (c.error_line == 0) {
      // lines is indexed from 0, so [11] is the twelfth line; a thirteenth line is dropped.
      EXPECT_EQ(parsed.lines[11], c.line12);
    }
  }
}

// The number the line starts with is the speed. After the first comma come a parity letter in
// either case, where an unknown letter means None, and then a data-bits digit. Only 7 or 8 is
// accepted for the data bits; anything else leaves the default of 8.
TEST(DropFileLineSettings, Line5Table) {
  struct Case {
    std::string line;
    std::int32_t baud;
    LineParity parity;
    int data_bits;
  };
  const std::vector<Case> cases = {
      {"2400 BAUD,N,8,1", 2400, LineParity::None, 8},
      {"2400 BAUD-R,N,8,1", 2400, LineParity::None, 8},
      {"0 BAUD,N,8,1", 0, LineParity::None, 8},
      {"9600 BAUD,e,7,1", 9600, LineParity::Even, 7},
      {"1200 BAUD,O,7,2", 1200, LineParity::Odd, 7},
      {"38400 BAUD,X,8,1", 38400, LineParity::None, 8},  // an unknown letter is no parity
      {"2400,E,7,1", 2400, LineParity::Even, 7},  // no blank: the number the line starts with
      {"2400 BAUD", 2400, LineParity::None, 8},   // no comma: no parity, 8 data bits
      {"19200", 19200, LineParity::None, 8},
      {" 2400 BAUD,N,8,1", 2400, LineParity::None, 8},  // a leading blank is not a speed of 0
      {"2400 BAUD,N", 2400, LineParity::None, 8},       // no data-bits digit
      {"2400 BAUD,N,9,1", 2400, LineParity::None, 8},   // no port runs 9 data bits
      {"", 0, LineParity::None, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const LineSettings s = ParseLineSettings(c.line);
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.data_bits, c.data_bits);
  }
}

TEST(DropFileInterpret, FieldsTable) {
  struct Case {
    std::string com, minutes, ansi, security;
    int com_port;
    std::int32_t deadline_from_now;
    int ansi_flag;
  };
  // The deadline is minutes times 60, capped at 3600: "45" gives 2700 and "90" gives 3600. An
  // empty count gives 0, and "  5" with leading blanks gives 300. The security text is stored as
  // written.
  const std::vector<Case> cases = {
      {"COM2", "45", "1", "10", 2, 2700, 1},
      {"COM1", "90", "0", " 20 ", 1, 3600, 0},  // at most 60 minutes; level kept as written
      {"COM0", "", "2", "0", 0, 0, 2},          // a local caller; no minutes left
      {"COM", "  5", "", "x", 0, 300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.com + "/" + c.minutes);
    // The twelve lines in file order. The seventh and eighth lines are joined with one blank into
    // UserName, and the fourth line gives the port number after "COM".
    std::array<std::string, kDropFileLines> lines{
        "Board", "Sam",      "Sysop", c.com,  "2400 BAUD,N,8,1", "0",
        "JOHN",  "Q CALLER", "Town",  c.ansi, c.security,        c.minutes};
    // 1000.4 is the current time in seconds. The expected deadline of 1000 plus the offset shows
    // that the fraction is dropped.
    const DropFileInfo info = InterpretDropFile(lines, 1000.4);
    EXPECT_EQ(info.UserName, "JOHN Q CALLER");
    EXPECT_EQ(info.ComPort, c.com_port);
    EXPECT_EQ(info.BbsBaud, 2400);
    EXPECT_EQ(info.AnsiFlag, c.ansi_flag);
    EXPECT_EQ(info.UserSecurity, c.security);
    EXPECT_EQ(info.SessionDeadline, 1000 + c.deadline_from_now);
  }
}

// Trims trailing blanks so rows compare as visible text. For an all-blank row, find_last_not_of
// gives npos, npos + 1 wraps to 0, and the result is "".
std::string Row(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ReadDropFile, FilesTable) {
  struct Case {
    std::string name;
    std::string path;  // DropFilePath; C: is the test folder
    std::string file;  // name written in the folder ("" for none)
    std::string bytes;
    DropFileResult result;
    bool report;
  };
  // A "c:\" prefix is mapped to the test folder through CS_DRIVE_C, and the file name matches
  // regardless of case in either direction. A name without DORINFO is refused as NotFound with the
  // on-screen report, just like a missing file.
  const std::vector<Case> cases = {
      {"DOS path, lower case", "c:\\dorinfo1.def", "DORINFO1.DEF", DorinfoBytes(),
       DropFileResult::Read, false},
      {"upper-case path finds a lower-case file", "DORINFO1.DEF", "dorinfo1.def", DorinfoBytes(),
       DropFileResult::Read, false},
      {"name without DORINFO", "c:\\door.sys", "door.sys", DorinfoBytes(), DropFileResult::NotFound,
       true},
      {"no such file", "c:\\dorinfo2.def", "DORINFO1.DEF", DorinfoBytes(), DropFileResult::NotFound,
       true},
      {"10 lines", "dorinfo1.def", "DORINFO1.DEF", NumberedLines(10), DropFileResult::Short, false},
      {"binary", "dorinfo1.def", "DORINFO1.DEF", std::string(300, '\x01'), DropFileResult::Short,
       false},
      {"13 lines from a newer BBS", "dorinfo1.def", "DORINFO1.DEF", DorinfoBytes() + "extra\r\n",
       DropFileResult::Read, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    ::setenv("CS_DRIVE_C", rig.folder.path().c_str(), 1);
    if (!c.file.empty()) rig.folder.Write(c.file, c.bytes);
    rig.door.cfg.DropFilePath = c.path;
    // The start time lets the report cases check that exactly 3 simulated seconds pass while the
    // report stands.
    const double start = rig.sim.clock.Now();
    EXPECT_EQ(ReadDropFile(rig.door), c.result);
    EXPECT_EQ(rig.folder.Read(c.file), c.bytes);  // read only
    if (c.report) {
      // The report spans three rows. Column 1 of row 1 is blinking white and column 30 is light
      // grey, both on black, and the report comes with a single beep.
      EXPECT_EQ(Row(rig.sim.screen, 1),
                "INVALID DROP FILE SPECIFIED: This program supports . .  .");
      EXPECT_EQ(Row(rig.sim.screen, 2), "");
      EXPECT_EQ(Row(rig.sim.screen, 3), "         DORINFOx.DEF   from Remote Access ONLY");
      EXPECT_EQ(rig.sim.screen.At(1, 1).attr,
                (Attr{Blinking(Colour::White), Colour::Black}.Byte()));
      EXPECT_EQ(rig.sim.screen.At(1, 30).attr, (Attr{Colour::LightGrey, Colour::Black}.Byte()));
      EXPECT_EQ(rig.sim.screen.Beeps(), 1);
      EXPECT_DOUBLE_EQ(rig.sim.clock.Now() - start, 3.0);
    } else {
      // When nothing is reported the screen holds only blanks and newlines.
      EXPECT_EQ(rig.sim.screen.Text().find_first_not_of("\n "), std::string::npos);
    }
    // DorinfoBytes describes JOHN CALLER on COM2 at a non-zero speed, so a successful read leaves
    // the session remote.
    if (c.result == DropFileResult::Read) {
      EXPECT_EQ(rig.door.drop.UserName, "JOHN CALLER");
      EXPECT_EQ(rig.door.drop.ComPort, 2);
      EXPECT_FALSE(rig.door.session.LocalMode);
    }
    ::unsetenv("CS_DRIVE_C");
  }
}

// ReadDropFile writes the upper-cased path back into cfg.DropFilePath, and a speed of 0 turns on
// LocalMode.
TEST(ReadDropFile, KeepsThePathUpperCasedAndSpeedZeroIsLocal) {
  DoorRig rig;
  rig.folder.Write("DORINFO1.DEF", DorinfoBytes("0 BAUD,N,8,1"));
  rig.door.cfg.DropFilePath = "dorinfo1.def";
  EXPECT_EQ(ReadDropFile(rig.door), DropFileResult::Read);
  EXPECT_EQ(rig.door.cfg.DropFilePath, "DORINFO1.DEF");
  EXPECT_EQ(rig.door.drop.BbsBaud, 0);
  EXPECT_TRUE(rig.door.session.LocalMode);
}

}  // namespace
}  // namespace cs
