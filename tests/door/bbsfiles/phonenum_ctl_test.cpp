/*
 * Tests the PHONENUM.CTL lock-out. TakeLinePiece cuts pieces of at most a given width from bytes
 * in memory, and LinePieceReader does the same from a file through its own buffer.
 * PhoneNumCtlLabel says whether an entry occurs in the data number, the voice number or both.
 * LockedOutByPhoneNumCtl reads the file piece by piece, stops at the first match and logs its
 * label.
 */
#include "door/bbsfiles/phonenum_ctl.h"

#include <gtest/gtest.h>

#include "door/bbsfiles/line_reader.h"
#include "door/dialing/screening.h"
#include "tests/door/dialing/dialing_fixture.h"

namespace cs {
namespace {

// The width is 45. A 43-character line plus CR LF is read whole. A 44-character line uses up the
// 45 bytes with its CR as the last byte, so the CR stays in the text and the LF is left for the
// next piece. Ctrl-Z is consumed but reported as end of file.
TEST(TakeLinePiece, LinesPiecesAndTheEndOfTheFile) {
  struct Case {
    std::string bytes;
    std::string value;
    std::size_t consumed;
    bool error;
  };
  const std::string l43(43, 'a'), l44(44, 'b'), l45(45, 'c');
  const Case cases[] = {
      {"555-1234\r\nnext", "555-1234", 10, false},
      {"\r\nnext", "", 2, false},
      {l43 + "\r\n", l43, 45, false},             // read whole
      {l44 + "\r\n", l44 + "\r", 45, false},      // the CR is the last byte read: no line end
      {l45 + "xyz\r\n", l45, 45, false},          // a piece of a longer line
      {"555\r1234\r\n", "555\r1234", 10, false},  // a CR without LF stays in the line
      {"555-1234", "555-1234", 8, true},          // last line without its line end
      {"", "", 0, true},                          // end of file
      {"\x1a", "", 1, true},                      // Ctrl-Z at the end
      {std::string("\0\x01\xff\r\n", 5), std::string("\0\x01\xff", 3), 5, false},
  };
  for (const auto& c : cases) {
    const LinePiece p = TakeLinePiece(c.bytes, 45);
    EXPECT_EQ(p.value, c.value) << '"' << c.bytes << '"';
    EXPECT_EQ(p.consumed, c.consumed) << '"' << c.bytes << '"';
    EXPECT_EQ(p.error, c.error) << '"' << c.bytes << '"';
  }
}

// The entry is searched for anywhere inside each number. An empty entry, a trailing blank or a
// longer prefix than the number holds matches nothing.
TEST(PhoneNumCtlLabel, EntriesFoundInsideTheNumbers) {
  struct Case {
    const char *entry, *data, *voice, *label;
  };
  const Case cases[] = {
      {"555-1234", "314-555-1234", "816-555-0000", "DATA"},
      {"314", "816-555-3141", "816-555-0000", "DATA"},  // anywhere in the number
      {"816", "314-555-1234", "816-555-0000", "VOICE"},
      {"555", "314-555-1234", "816-555-0000", "VOICE & DATA"},
      {"", "314-555-1234", "816-555-0000", ""},  // an empty entry matches nothing
      {"555-1234 ", "314-555-1234", "816-555-0000", ""},
      {"1-314-555-1234", "314-555-1234", "816-555-0000", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PhoneNumCtlLabel(c.entry, c.data, c.voice), c.label) << '"' << c.entry << '"';
}

class PhoneNumCtl : public testing::DoorFolder {};

// The path names phonenum.ctl in lower case while the file is written upper case, so the lookup
// must ignore case. When the file is empty or missing, or has no match, nothing is logged. Only
// the first match is logged: "555" already hits both numbers, so 555-1234 is never reached.
TEST_F(PhoneNumCtl, FilesAndTheirLockOuts) {
  struct Case {
    const char* name;
    std::string file;  // nothing written when empty and `missing`
    bool missing;
    std::string label;  // empty: no lock-out
  };
  const Case cases[] = {
      {"a number in the file", "212-555-0000\r\n555-1234\r\n", false, "DATA"},
      {"the voice number", "816-555\r\n", false, "VOICE"},
      {"only empty lines", "\r\n\r\n\r\n", false, ""},
      {"an empty file", "", false, ""},
      {"no file", "", true, ""},
      {"a last line without CR LF is still tested", "999-999\r\n555-1234", false, "DATA"},
      {"a CR without LF keeps the line whole", "555-1234\r999\r\n", false, ""},
      {"an over-long line is tested piece by piece", std::string(45, '#') + "555-1234\r\n", false,
       "DATA"},
      {"binary bytes and Ctrl-Z", std::string("\0\x01\xfe\r\n\x1a", 6), false, ""},
      {"the first match stops the reading", "555\r\n555-1234\r\n", false, "VOICE & DATA"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "PHONENUM.CTL");
    Write("cs.log", "");
    if (!c.missing) Write("PHONENUM.CTL", c.file);
    door.cfg.PhoneNumCtlPath = (dir / "phonenum.ctl").string();
    EXPECT_EQ(LockedOutByPhoneNumCtl(door, "314-555-1234", "816-555-0000"), !c.label.empty())
        << c.name;
    EXPECT_EQ(Log(), c.label.empty() ? ""
                                     : "  !!! User's number (" + c.label +
                                           ") matches one in PHONENUM.CTL !!!\r\n")
        << c.name;
  }
}

// Lines of 0 to 59 '#' characters, many of them longer than 45, cross the reader's internal buffer
// again and again. The loop checks that each piece the reader returns equals what TakeLinePiece
// makes of the remaining bytes.
TEST_F(PhoneNumCtl, LongFilesAreReadAcrossTheReadersBuffer) {
  // Thousands of entries of varied lengths, the match near the end.
  std::string file;
  for (int i = 0; i < 3000; ++i)
    file += std::string(static_cast<std::size_t>(i % 60), '#') + "\r\n";
  file += "816-555-0000\r\n";
  Write("PHONENUM.CTL", file);

  LinePieceReader reader(dir / "PHONENUM.CTL", 45);
  std::size_t pos = 0;
  std::string piece;
  for (;;) {
    const LinePiece expect = TakeLinePiece(std::string_view(file).substr(pos), 45);
    pos += expect.consumed;
    const bool ok = reader.Read(piece);
    ASSERT_EQ(piece, expect.value) << "at byte " << pos;
    ASSERT_EQ(ok, !expect.error);
    if (!ok) break;
  }

  // The same file end to end: the voice number on the last line is still found.
  door.cfg.PhoneNumCtlPath = (dir / "PHONENUM.CTL").string();
  EXPECT_TRUE(LockedOutByPhoneNumCtl(door, "314-555-1234", "816-555-0000"));
}

}  // namespace
}  // namespace cs
