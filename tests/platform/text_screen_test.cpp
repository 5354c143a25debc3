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
  EXPECT_EQ(s.RowText(23).substr(0, 7), "line 29");
  EXPECT_EQ(s.RowText(25).substr(0, 6), "status");
  EXPECT_EQ(s.At(1, 1).attr, (Attr{Colour::Yellow, Colour::Blue}.Byte()));
  EXPECT_EQ(s.CursorRow(), 24);
}

TEST(TextScreen, EightyCharactersThenNewLineLeaveNoEmptyRow) {
  TextScreen s;
  s.Print(std::string(80, 'x'));
  s.Print("\r\n");
  s.Print("next");
  EXPECT_EQ(s.RowText(2).substr(0, 4), "next");
}

TEST(TextScreen, ScrollRectMovesOnlyTheRectangle) {
  TextScreen s;
  for (int r = 1; r <= 5; ++r) s.WriteText(r, 1, std::string(1, char('0' + r)) + "abc", Attr{});
  s.ScrollRect(2, 1, 4, 2, 1, 0x17);
  EXPECT_EQ(s.RowText(2).substr(0, 4), "3abc");
  EXPECT_EQ(s.RowText(3).substr(0, 4), "4abc");
  EXPECT_EQ(s.RowText(4).substr(0, 4), "  bc");
  EXPECT_EQ(s.At(4, 1).attr, 0x17);
  EXPECT_EQ(s.RowText(5).substr(0, 4), "5abc");
}

TEST(Attr, ByteHoldsBackgroundForegroundAndBlink) {
  EXPECT_EQ((Attr{Colour::Black, Colour::LightGrey}.Byte()), 112);
  EXPECT_EQ((Attr{Blinking(Colour::White), Colour::Black}.Byte()), 0x8F);
  EXPECT_EQ((Attr{Colour::White, Colour::Red}.Byte()), 0x4F);
  EXPECT_EQ((Attr{}.Byte()), 0x07);
  // Eight backgrounds: a bright one shows as its dark half and never turns on the blink bit.
  EXPECT_EQ((Attr{Colour::Yellow, Colour::White}.Byte()), 0x7E);
}

}  // namespace
}  // namespace cs
