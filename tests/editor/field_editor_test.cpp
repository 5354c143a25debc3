/*
 * Tests the single-line field editor by building a field with MakeField, pressing keys on it one
 * at a time through PressFieldKey, and comparing the text, cursor, last exit and insert flag with
 * a table of cases. Each FieldCase's name also names its generated test, so a failure points at
 * its row. Two smaller tests pin down FieldImage, the padded picture of a field, and CharAllowed,
 * the classes of characters each mask admits. None of these tests builds a rig: the field is plain
 * state passed by reference.
 */
#include "editor/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/editor_rig.h"

namespace cs::editor {
namespace {

using namespace cs::editor::testing;

// One row of the table: the field as MakeField gets it, the keys in the order pressed, and what
// must hold after the last one. exit and insert_after default to no exit and overwrite mode, so a
// row that starts in insert mode must set insert_after to true even when no key toggles it, as
// InsertPushesTheRestRight does.
struct FieldCase {
  std::string name;
  std::string start;
  int max_length;
  CharClassMask mask;
  bool insert;
  std::vector<Key> keys;
  std::string text;  // after the keys
  // A zero-based offset into text: 0 is before the first character and text.size() is past the
  // last, as the End rows show ("ab" gives 2).
  int cursor;
  FieldExit exit = FieldExit::None;  // of the last key
  bool insert_after = false;
};

// Prints only the case name, so gtest messages name the row instead of dumping the struct.
std::ostream& operator<<(std::ostream& os, const FieldCase& c) { return os << c.name; }

class FieldKeys : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldKeys, EditAsTheSysopExpects) {
  const FieldCase& c = GetParam();
  FieldState f = MakeField(c.start, c.max_length, c.mask, c.insert);
  FieldExit exit = FieldExit::None;
  // Each key's exit overwrites the last one, so only the exit of the final key is compared; a row
  // whose Esc or Enter comes earlier would lose it.
  for (Key k : c.keys) exit = PressFieldKey(f, k);
  EXPECT_EQ(f.text, c.text);
  EXPECT_EQ(f.cursor, c.cursor);
  EXPECT_EQ(exit, c.exit);
  EXPECT_EQ(f.insert, c.insert_after);
}

// BS carries a nonzero second field and Rubout is code 127 with none; BothBackspacesDeleteLeft
// expects each to delete the character left of the cursor.
const Key L = kLeft, R = kRight;
const Key BS{kBackspace, 14};
const Key Rubout{127, 0};

// Worked rows: in DigitsRefusedInANameField '7' is refused, 'x' overwrites 'J' and moves the
// cursor to 1, '1' is refused, giving "xo". In CtrlRightAndCtrlFToNextWord on "ab  cd ef" the
// cursor goes 0, 4, 7, then 9, the text end, after the last word. In
// LongerValueIsEditedAtItsFullLength the 43-character start exceeds the width of 40: End puts the
// cursor at 43, Backspace leaves 42, 'q' is taken and 'r' refused, so the starting length, not the
// width, is the limit. CtrlQPrefixGivesWayToOtherKeys shows a ^Q followed by a plain letter types
// that letter.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldKeys,
    ::testing::Values(
        FieldCase{"OverwriteReplacesFromTheFirstCharacter",
                  "Jon Doe",
                  35,
                  kMaskNoDigits,
                  false,
                  {Char('R'), Char('o')},
                  "Ron Doe",
                  2},
        FieldCase{"DigitsRefusedInANameField",
                  "Jo",
                  35,
                  kMaskNoDigits,
                  false,
                  {Char('7'), Char('x'), Char('1')},
                  "xo",
                  1},
        FieldCase{"OverwriteAtTheTextEndGrowsIt",
                  "ab",
                  5,
                  kMaskAny,
                  false,
                  {kEnd, Char('c'), Char('d')},
                  "abcd",
                  4},
        FieldCase{"InsertPushesTheRestRight",
                  "ac",
                  5,
                  kMaskAny,
                  true,
                  {R, Char('b')},
                  "abc",
                  2,
                  FieldExit::None,
                  true},
        FieldCase{"FullFieldInsertTakesNothing",
                  "12345",
                  5,
                  kMaskDigits,
                  true,
                  {Char('9'), R, Char('9')},
                  "12345",
                  1,
                  FieldExit::None,
                  true},
        FieldCase{"FullFieldOverwritePastTheEndTakesNothing",
                  "1234",
                  5,
                  kMaskDigits,
                  false,
                  {kEnd, Char('5'), Char('6'), Char('7')},
                  "12345",
                  5},
        FieldCase{"RightStopsAtTheTextEnd", "ab", 10, kMaskAny, false, {R, R, R, R}, "ab", 2},
        FieldCase{"LeftStopsAtTheStart", "ab", 10, kMaskAny, false, {R, L, L, L}, "ab", 0},
        FieldCase{"WordStarCursorKeys",
                  "abc",
                  10,
                  kMaskAny,
                  false,
                  {Ctrl('D'), Ctrl('D'), Ctrl('S')},
                  "abc",
                  1},
        FieldCase{"HomeEndAndCtrlQSD",
                  "hello",
                  10,
                  kMaskAny,
                  false,
                  {kEnd, kHome, Ctrl('Q'), Char('d'), Ctrl('Q'), Char('S')},
                  "hello",
                  0},
        FieldCase{"CtrlRightAndCtrlFToNextWord",
                  "ab  cd ef",
                  20,
                  kMaskAny,
                  false,
                  {kCtrlRight, Ctrl('F'), Ctrl('F')},
                  "ab  cd ef",
                  9},
        FieldCase{"CtrlLeftAndCtrlAToWordStart",
                  "ab  cd ef",
                  20,
                  kMaskAny,
                  false,
                  {kEnd, kCtrlLeft, Ctrl('A'), Ctrl('A')},
                  "ab  cd ef",
                  0},
        FieldCase{
            "BothBackspacesDeleteLeft", "abcd", 10, kMaskAny, false, {kEnd, BS, Rubout}, "ab", 2},
        FieldCase{"BackspaceAtTheStartDoesNothing", "ab", 10, kMaskAny, false, {BS}, "ab", 0},
        FieldCase{"DelAndCtrlGDeleteUnderTheCursor",
                  "abcd",
                  10,
                  kMaskAny,
                  false,
                  {R, kDelete, Ctrl('G')},
                  "ad",
                  1},
        FieldCase{
            "DelAtTheTextEndDoesNothing", "ab", 10, kMaskAny, false, {kEnd, kDelete}, "ab", 2},
        FieldCase{"CtrlEndDeletesToTheEnd",
                  "c:\\ra\\dorinfo1.def",
                  40,
                  kMaskAny,
                  false,
                  {R, R, R, kCtrlEnd},
                  "c:\\",
                  3},
        FieldCase{
            "CtrlQYDeletesToTheEnd", "abc", 10, kMaskAny, false, {R, Ctrl('Q'), Char('y')}, "a", 1},
        FieldCase{"CtrlEndThenEnterEmpties",
                  "Your Name",
                  35,
                  kMaskNoDigits,
                  false,
                  {kCtrlEnd, kEnterKey},
                  "",
                  0,
                  FieldExit::Enter},
        FieldCase{"InsAndCtrlVToggle",
                  "",
                  5,
                  kMaskAny,
                  false,
                  {kInsert, kInsert, Ctrl('V')},
                  "",
                  0,
                  FieldExit::None,
                  true},
        FieldCase{"OtherKeysIgnored",
                  "ab",
                  10,
                  kMaskAny,
                  false,
                  {kUp, kDown, kPgUp, kF1, Key{9, 15}, Ctrl('B'), Key{0, 46}},
                  "ab",
                  0},
        FieldCase{"CtrlQPrefixGivesWayToOtherKeys",
                  "ab",
                  10,
                  kMaskAny,
                  false,
                  {Ctrl('Q'), Char('x')},
                  "xb",
                  1},
        FieldCase{
            "EscEnds", "ab", 10, kMaskAny, false, {Char('z'), kEscKey}, "zb", 1, FieldExit::Esc},
        FieldCase{"BlankAndHighCharactersFollowTheirClass",
                  "",
                  10,
                  kMaskDigits | kClassBlank,
                  false,
                  {Char(' '), Key{130, 0}, Char('1')},
                  " 1",
                  2},
        FieldCase{"LongerValueIsEditedAtItsFullLength",
                  std::string(43, 'p'),
                  40,
                  kMaskAny,
                  false,
                  {kEnd, BS, Char('q'), Char('r')},
                  std::string(42, 'p') + "q",
                  43},
        FieldCase{"RefusedCharactersInTheValueStayUnlessEdited",
                  "Room 101",
                  35,
                  kMaskNoDigits,
                  false,
                  {kEnd, Char('!')},
                  "Room 101!",
                  9}),
    [](const auto& param_info) { return param_info.param.name; });

// The text is padded with underscores to the width: "Sysop " has 6 characters, so a width of 10
// adds 4. A value longer than the width comes back whole, with no underscores and nothing cut.
TEST(FieldImage, TextThenUnderscoresToTheFieldsWidth) {
  EXPECT_EQ(FieldImage(MakeField("Sysop ", 10, kMaskAny, false)), "Sysop ____");
  EXPECT_EQ(FieldImage(MakeField(std::string(43, 'x'), 40, kMaskAny, false)), std::string(43, 'x'));
}

// Walks every code from 32 to 255 but 127. kMaskAny admits all of them, kMaskDigits only '0' to
// '9', and kMaskNoDigits every other code below 127, refusing 128 to 255. Codes below 32, and 127
// itself, are left unchecked.
TEST(CharAllowed, ClassesOfTheMasksInUse) {
  for (int c = 32; c < 256; ++c) {
    if (c == 127) continue;
    const auto ch = static_cast<unsigned char>(c);
    const bool digit = ch >= '0' && ch <= '9';
    // The loop runs 223 times, so each failure message carries the code it failed on.
    SCOPED_TRACE(c);
    EXPECT_TRUE(CharAllowed(ch, kMaskAny));
    EXPECT_EQ(CharAllowed(ch, kMaskDigits), digit);
    EXPECT_EQ(CharAllowed(ch, kMaskNoDigits), !digit && c < 127);
  }
}

}  // namespace
}  // namespace cs::editor
