// What the terminal sends, as the PC keyboard would have delivered it.
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/posix/terminal_console.h"

namespace cs::posix {
namespace {

// Pairs one conversion's result with the key expected from it. A std::nullopt on either side means
// no key is delivered.
struct KeyCase {
  const char* name;
  std::optional<Key> got;
  std::optional<Key> want;
};

// Prints a key as {ch,scan}, or as "none" when there is no key. A wrong character, a wrong scan
// code or a missing key then reads plainly in the failure output.
std::string Show(const std::optional<Key>& k) {
  if (!k) return "none";
  return "{" + std::to_string(k->ch) + "," + std::to_string(k->scan) + "}";
}

// Curses codes, plain characters and Alt letters must give the PC's character and scan-code pairs.
// CR, LF and keypad Enter all give kEnter with scan 28. DEL and ctrl-H both give backspace with
// scan 14. Unicode characters map by glyph into code page 437, so U+00E9 gives 130 and U+2502
// gives 179. A character with no such glyph, the mouse, and Alt with a digit all give nothing.
TEST(TerminalKeys, AsThePcDeliversThem) {
  const KeyCase cases[] = {
      {"up", KeyForCursesCode(KEY_UP), kUp},
      {"down", KeyForCursesCode(KEY_DOWN), kDown},
      {"left", KeyForCursesCode(KEY_LEFT), kLeft},
      {"right", KeyForCursesCode(KEY_RIGHT), kRight},
      {"home", KeyForCursesCode(KEY_HOME), Key{0, kScanHome}},
      {"end", KeyForCursesCode(KEY_END), Key{0, kScanEnd}},
      {"page up", KeyForCursesCode(KEY_PPAGE), Key{0, kScanPgUp}},
      {"page down", KeyForCursesCode(KEY_NPAGE), Key{0, kScanPgDn}},
      {"insert", KeyForCursesCode(KEY_IC), Key{0, kScanInsert}},
      {"delete", KeyForCursesCode(KEY_DC), Key{0, kScanDelete}},
      {"F1", KeyForCursesCode(KEY_F(1)), Key{0, kScanF1}},
      {"F10", KeyForCursesCode(KEY_F(10)), Key{0, 68}},
      {"keypad enter", KeyForCursesCode(KEY_ENTER), Key{kEnter, 28}},
      {"backspace key", KeyForCursesCode(KEY_BACKSPACE), Key{kBackspace, 14}},
      {"mouse", KeyForCursesCode(KEY_MOUSE), std::nullopt},
      {"enter (CR)", KeyForChar('\r'), Key{kEnter, 28}},
      {"enter (LF)", KeyForChar('\n'), Key{kEnter, 28}},
      {"DEL as backspace", KeyForChar(127), Key{kBackspace, 14}},
      {"ctrl-H", KeyForChar(8), Key{kBackspace, 14}},
      {"tab", KeyForChar('\t'), Key{9, 15}},
      {"esc", KeyForChar(27), Key{kEsc, 1}},
      {"letter", KeyForChar('y'), Key{'y', 0}},
      {"e acute in code page 437", KeyForChar(U'\u00e9'), Key{130, 0}},
      {"box drawing", KeyForChar(U'\u2502'), Key{179, 0}},
      {"no PC glyph", KeyForChar(U'\u4e2d'), std::nullopt},
      {"alt-c", AltKeyFor('c'), kAltC},
      {"alt-H", AltKeyFor('H'), kAltH},
      {"alt-a", AltKeyFor('a'), kAltA},
      {"alt-s", AltKeyFor('s'), kAltS},
      {"alt-x", AltKeyFor('x'), kAltX},
      {"alt with a digit", AltKeyFor('1'), std::nullopt},
  };
  // Comparing the printed forms checks both fields at once, and the case name labels any mismatch.
  for (const auto& c : cases) EXPECT_EQ(Show(c.got), Show(c.want)) << c.name;
}

}  // namespace
}  // namespace cs::posix
