/*
 * Checks the 80-column text screen. Printing wraps and scrolls only within the text rows, leaving
 * row 25 alone. Rectangle scrolling and block copying are clipped to the screen. Attr packs its
 * colours into a display byte. Rows and columns count from 1.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace cs {
namespace {

TEST(TextScreen, PrintWrapsAndScrollsOnlyTheTextArea) {
  TextScreen s;
  s.WriteText(25, 1, "status", {Colour::Black, Colour::LightGrey});
  s.SetColour(Colour::Yellow, Colour::Blue);
  for (int i = 0; i < 30; ++i) {
    s.Print("line " + std::to_string(i));
    s.NewLine();
  }
  // After 30 lines and a final NewLine, the last line sits on row 23 and the cursor on row 24,
  // below it, with row 25 untouched.
  EXPECT_EQ(s.RowText(23).substr(0, 7), "line 29");
  EXPECT_EQ(s.RowText(25).substr(0, 6), "status");
  EXPECT_EQ(s.At(1, 1).attr, (Attr{Colour::Yellow, Colour::Blue}.Byte()));
  EXPECT_EQ(s.CursorRow(), 24);
}

TEST(TextScreen, EightyCharactersThenNewLineLeaveNoEmptyRow) {
  TextScreen s;
  // Eighty characters fill row 1 without moving to a new row at once. The following CR LF then
  // lands on row 2, not row 3.
  s.Print(std::string(80, 'x'));
  s.Print("\r\n");
  s.Print("next");
  EXPECT_EQ(s.RowText(2).substr(0, 4), "next");
}

TEST(TextScreen, ScrollRectMovesOnlyTheRectangle) {
  TextScreen s;
  for (int r = 1; r <= 5; ++r) s.WriteText(r, 1, std::string(1, char('0' + r)) + "abc", Attr{});
  // The rectangle covers rows 2 to 4 and columns 1 to 2. Scrolling up by one moves rows 3 and 4 up
  // and blanks row 4's two cells with attribute 0x17. Columns 3 on, and row 5, keep their text.
  s.ScrollRect({2, 1, 4, 2}, 1, 0x17);
  EXPECT_EQ(s.RowText(2).substr(0, 4), "3abc");
  EXPECT_EQ(s.RowText(3).substr(0, 4), "4abc");
  EXPECT_EQ(s.RowText(4).substr(0, 4), "  bc");
  EXPECT_EQ(s.At(4, 1).attr, 0x17);
  EXPECT_EQ(s.RowText(5).substr(0, 4), "5abc");
}

// Rows A.., each "xy" after its letter.
TextScreen LetteredRows() {
  TextScreen s;
  for (int r = 1; r <= kScreenRows; ++r)
    s.WriteText(r, 1, std::string(1, static_cast<char>('A' + r - 1)) + "xy", Attr{});
  return s;
}

TEST(TextScreen, ScrollRectDownClipsToTheScreen) {
  TextScreen s = LetteredRows();
  // Down by one over the bottom rows, the rectangle running off the screen's corner.
  s.ScrollRect({23, 2, 30, 90}, -1, 0x1F);
  EXPECT_EQ(s.RowText(23).substr(0, 3), "W  ");
  EXPECT_EQ(s.At(23, 80).attr, 0x1F);
  EXPECT_EQ(s.RowText(24).substr(0, 3), "Xxy");
  EXPECT_EQ(s.RowText(25).substr(0, 3), "Yxy");
}

TEST(TextScreen, ScrollRectAsFarAsItIsHighBlanksIt) {
  TextScreen s = LetteredRows();
  s.ScrollRect({1, 1, 2, 80}, 2, 0x07);
  EXPECT_EQ(s.RowText(1), std::string(80, ' '));
  EXPECT_EQ(s.RowText(2), std::string(80, ' '));
  EXPECT_EQ(s.RowText(3).substr(0, 3), "Cxy");
}

TEST(TextScreen, CopyBlockPutsTheImagesRectangleAtTheCorner) {
  TextScreen source;
  source.WriteText(3, 2, "abc", Attr{});
  source.WriteText(4, 2, "def", Attr{});
  const std::vector<Cell> image = source.SaveAll();
  TextScreen s;
  // Rows 3 to 4 and columns 2 to 4 of the image land with their top-left at row 10, column 20. The
  // 5-character slice from index 18 shows the blank cells on each side.
  s.CopyBlock(image, {3, 2, 4, 4}, {10, 20});
  EXPECT_EQ(s.RowText(10).substr(18, 5), " abc ");
  EXPECT_EQ(s.RowText(11).substr(18, 5), " def ");
  // A corner near the screen's edge copies only what fits.
  s.CopyBlock(image, {3, 2, 4, 4}, {25, 79});
  // At row 25, column 79, only row 25 and columns 79 to 80 fit, so just "ab" is copied.
  EXPECT_EQ(s.RowText(25).substr(77), " ab");
}

TEST(Attr, ByteHoldsBackgroundForegroundAndBlink) {
  // The byte is background times 16 plus foreground: LightGrey (7) behind Black (0) gives 0x70 =
  // 112. The blink bit 0x80 comes only from a blinking foreground.
  EXPECT_EQ((Attr{Colour::Black, Colour::LightGrey}.Byte()), 112);
  EXPECT_EQ((Attr{Blinking(Colour::White), Colour::Black}.Byte()), 0x8F);
  EXPECT_EQ((Attr{Colour::White, Colour::Red}.Byte()), 0x4F);
  EXPECT_EQ((Attr{}.Byte()), 0x07);
  // Eight backgrounds: a bright one shows as its dark half and never turns on the blink bit.
  EXPECT_EQ((Attr{Colour::Yellow, Colour::White}.Byte()), 0x7E);
}

}  // namespace
}  // namespace cs
