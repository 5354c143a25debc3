/*
 * Tests MakeWindow on a simulated machine. It checks each border style and the frame attribute,
 * where a title fits in the top border, the four kinds of shadow, and the exploding open timed on
 * the simulated clock. It also checks paced writes when fast writing is off, and an interior given
 * upside down. The helpers build a WindowDescription from a Look that begins plain, and the tests
 * then add a shadow, a title colour or an opening to it. FillBackground marks every cell with 'x'
 * in 0x17, so cells a window must not touch can be checked.
 */
#include "window/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"
#include "tests/support/screen_text.h"

namespace cs {
namespace {

using testing::Chars;

// Builds a string of n copies of one character code, for drawing characters above 127.
std::string Repeat(int code, int n) { return std::string(n, static_cast<char>(code)); }
std::string Ch(int code) { return std::string(1, static_cast<char>(code)); }

// Fills the screen with a pattern so that what a window leaves untouched shows.
void FillBackground(TextScreen& s) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) s.Put(r, c, Cell{'x', 0x17});
}

constexpr Attr kYellowOnRed{Colour::Yellow, Colour::Red};

// A window at `interior` with a look that starts as a frame in yellow on red, drawn at once
// and without a shadow; fast writes unless told.
WindowDescription Window(const Rect& interior, const WindowLook& look, std::string_view title = "",
                         bool fast_write = true) {
  return {
      .Interior = interior, .Look = look, .Title = title, .VideoPage = 0, .FastWrite = fast_write};
}

WindowLook Look(BorderStyle border, Attr frame = kYellowOnRed) {
  return {.Border = border,
          .Frame = frame,
          .Shadow = {},
          .TitleColour = std::nullopt,
          .ExplodeDelay = kOpenAtOnce};
}

// The shade matters only in the ShadowStyle::Shade case below. The other styles take the empty
// default.
WindowLook WithShadow(WindowLook look, ShadowStyle style, Attr shade = {}) {
  look.Shadow = {style, shade};
  return look;
}

struct StyleCase {
  BorderStyle style;
  std::string top, middle, bottom;
};

// The None style draws no lines: every frame cell is a blank, yet it still gets the frame
// attribute.
TEST(MakeWindow, DrawsEachBorderStyleWithBlankInteriorInFrameColours) {
  // Interior rows 5-6, columns 10-13 (four wide): the frame covers rows 4-7, columns 9-14.
  const std::vector<StyleCase> cases = {
      {BorderStyle::None, "      ", "      ", "      "},
      {BorderStyle::Single, Ch(218) + Repeat(196, 4) + Ch(191), Ch(179) + "    " + Ch(179),
       Ch(192) + Repeat(196, 4) + Ch(217)},
      {BorderStyle::Double, Ch(201) + Repeat(205, 4) + Ch(187), Ch(186) + "    " + Ch(186),
       Ch(200) + Repeat(205, 4) + Ch(188)},
      {BorderStyle::DoubleSides, Ch(214) + Repeat(196, 4) + Ch(183), Ch(186) + "    " + Ch(186),
       Ch(211) + Repeat(196, 4) + Ch(189)},
      {BorderStyle::DoubleTopBottom, Ch(213) + Repeat(205, 4) + Ch(184), Ch(179) + "    " + Ch(179),
       Ch(212) + Repeat(205, 4) + Ch(190)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("style " + std::to_string(static_cast<int>(c.style)));
    sim::SimMachine m;
    FillBackground(m.screen);
    MakeWindow(m.machine, Window({5, 10, 6, 13}, Look(c.style)));
    EXPECT_EQ(Chars(m.screen, {4, 9}, 14), c.top);
    EXPECT_EQ(Chars(m.screen, {5, 9}, 14), c.middle);
    EXPECT_EQ(Chars(m.screen, {6, 9}, 14), c.middle);
    EXPECT_EQ(Chars(m.screen, {7, 9}, 14), c.bottom);
    // Every frame and interior cell has the frame colours, as the interior is cleared in them too.
    for (int r = 4; r <= 7; ++r)
      for (int col = 9; col <= 14; ++col) EXPECT_EQ(m.screen.At(r, col).attr, 0x4E);
    // Nothing outside the frame is touched when there is no shadow.
    EXPECT_EQ(Chars(m.screen, {3, 8}, 15), "xxxxxxxx");
    EXPECT_EQ(Chars(m.screen, {8, 8}, 15), "xxxxxxxx");
    EXPECT_EQ(m.screen.At(5, 8).ch, 'x');
    EXPECT_EQ(m.screen.At(5, 15).ch, 'x');
  }
}

TEST(MakeWindow, FrameAttributeBlinksWithABlinkingForeground) {
  sim::SimMachine m;
  MakeWindow(m.machine, Window({5, 10, 5, 12}, Look(BorderStyle::Single,
                                                    {Blinking(Colour::Yellow), Colour::Blue})));
  // Blinking sets the top bit on top of blue background 1 and yellow 0xE. The bit goes on the
  // frame and on the cleared interior alike.
  EXPECT_EQ(m.screen.At(4, 9).attr, 0x80 + 0x1E);
  EXPECT_EQ(m.screen.At(5, 11).attr, 0x80 + 0x1E);
}

struct TitleCase {
  const char* name;
  BorderStyle style;
  std::optional<Attr> title_colour;
  std::string title;
  std::string top;               // the top line, columns 29-51
  std::vector<int> title_attrs;  // attributes from column 30 on (bracket, title..., bracket)
};

TEST(MakeWindow, TitleFitsInTheTopBorderOrIsLeftOut) {
  // Interior columns 30-50 (21 wide), rows 7-12; the top line runs from column 29 to 51.
  const std::string eighteen = "ABCDEFGHIJKLMNOPQR";
  const std::string h = Repeat(205, 21);
  const std::uint8_t frame = 0x4E;  // 14 on 4
  const std::vector<TitleCase> cases = {
      {"fits exactly, bright white",
       BorderStyle::DoubleTopBottom,
       Attr{Colour::White, Colour::Red},
       eighteen,
       Ch(213) + "[" + eighteen + "]" + Repeat(205, 1) + Ch(184),
       {frame, 0x4F, 0x4F, 0x4F}},
      {"one too long: no brackets either",
       BorderStyle::DoubleTopBottom,
       Attr{Colour::White, Colour::Red},
       eighteen + "S",
       Ch(213) + h + Ch(184),
       {frame}},
      {"no title colour: stays in frame colours",
       BorderStyle::DoubleTopBottom,
       std::nullopt,
       " MAIN MENU ",
       Ch(213) + "[ MAIN MENU ]" + Repeat(205, 8) + Ch(184),
       {frame, frame, frame, frame}},
      {"a background of its own",
       BorderStyle::DoubleTopBottom,
       Attr{Colour::Blue, Colour::LightGrey},
       "Hi",
       Ch(213) + "[Hi]" + Repeat(205, 17) + Ch(184),
       {frame, 0x71, 0x71, frame}},
      {"blinking title colour",
       BorderStyle::DoubleTopBottom,
       Attr{Blinking(Colour::White), Colour::Red},
       "Hi",
       Ch(213) + "[Hi]" + Repeat(205, 17) + Ch(184),
       {frame, 0xCF, 0xCF, frame}},
      {"invisible border still shows brackets",
       BorderStyle::None,
       Attr{Colour::White, Colour::Red},
       "Hi",
       " [Hi]" + std::string(18, ' '),
       {frame, 0x4F, 0x4F, frame}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMachine m;
    WindowLook look = Look(c.style);
    look.TitleColour = c.title_colour;
    MakeWindow(m.machine, Window({7, 30, 12, 50}, look, c.title));
    EXPECT_EQ(Chars(m.screen, {6, 29}, 51), c.top);
    for (std::size_t i = 0; i < c.title_attrs.size(); ++i)
      EXPECT_EQ(m.screen.At(6, 30 + static_cast<int>(i)).attr, c.title_attrs[i])
          << "column " << 30 + i;
  }
}

// The frame corners of the box drawn at one moment, as columns and rows of the interior.
struct Seen {
  int left, right, top, bottom;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets gtest print a Seen when a comparison of steps fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "cols " << s.left << "-" << s.right << " rows " << s.top << "-" << s.bottom;
}

// Finds the single-line box on a blank screen: its top-left and bottom-right corners.
Seen BoxOnScreen(const TextScreen& s) {
  Seen seen{0, 0, 0, 0};
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      // The Single style's top-left and bottom-right corners, as the style table lists them. Each
      // is turned into the interior edge beside it. If more than one box showed, the last corner
      // found would win, so the screen must hold only one box.
      if (s.At(r, c).ch == 218) seen.left = c + 1, seen.top = r + 1;
      if (s.At(r, c).ch == 217) seen.right = c - 1, seen.bottom = r - 1;
    }
  return seen;
}

TEST(MakeWindow, ExplodesFromTheCentreInFourStepsWithAPauseAfterEach) {
  sim::SimMachine m;
  const double start = m.clock.Now();
  // 1000 retraces of 64 microseconds each give 0.064 s per pause.
  const double step = 1000 * 64e-6;  // a pause of 1000 horizontal retraces
  std::vector<Seen> steps;
  std::vector<TextScreen> shots;
  // Each snapshot falls halfway through a pause, when that step is drawn and the next has not
  // begun. Clearing the screen afterwards leaves only the next step's box for the next snapshot.
  for (int k = 0; k < 4; ++k)
    m.clock.ScheduleAt(start + (k + 0.5) * step, [&] {
      // Only the latest box is kept on a blank screen for each moment.
      steps.push_back(BoxOnScreen(m.screen));
      shots.push_back(m.screen);
      m.screen = TextScreen();
    });
  WindowLook look = WithShadow(Look(BorderStyle::Single), ShadowStyle::DarkLowerLeft);
  look.ExplodeDelay = Exploding(1000);
  MakeWindow(m.machine, Window({7, 30, 12, 50}, look));
  // With fast writes only the four pauses take time.
  EXPECT_NEAR(m.clock.Now() - start, 4 * step, 1e-9);
  const std::vector<Seen> expected = {
      {37, 43, 9, 10}, {34, 46, 8, 11}, {31, 49, 7, 12}, {30, 50, 7, 12}};
  EXPECT_EQ(steps, expected);
  // Each step carries its own shadow: the second box's shadow starts two columns left of it.
  ASSERT_EQ(shots.size(), 4u);
  // The second box's frame spans columns 33-47 and rows 7-12. Its shadow covers columns 31-32 from
  // row 8, and its bottom in row 13 runs 31-45. Column 46 keeps the blank screen's attribute 7.
  EXPECT_EQ(shots[1].At(8, 31).attr, 8);
  EXPECT_EQ(shots[1].At(13, 45).attr, 8);
  EXPECT_EQ(shots[1].At(13, 46).attr, 7);
}

TEST(MakeWindow, GrowingWithoutPausesEndsLikeAnImmediateDraw) {
  sim::SimMachine exploded, at_once;
  FillBackground(exploded.screen);
  FillBackground(at_once.screen);
  const double start = exploded.clock.Now();
  WindowLook look = WithShadow(Look(BorderStyle::Double, {Colour::Yellow, Colour::Cyan}),
                               ShadowStyle::DarkLowerLeft);
  look.TitleColour = Attr{Colour::White, Colour::Cyan};
  MakeWindow(at_once.machine, Window({7, 30, 12, 50}, look, " Please Select "));
  look.ExplodeDelay = Exploding(0);
  MakeWindow(exploded.machine, Window({7, 30, 12, 50}, look, " Please Select "));
  // Exploding(0) still draws each step but waits for nothing. The end result, title and shadow
  // included, must match the window drawn at once.
  EXPECT_EQ(exploded.clock.Now(), start);
  EXPECT_EQ(exploded.screen.SaveAll(), at_once.screen.SaveAll());
}

struct ShadowCase {
  const char* name;
  ShadowStyle shadow;
  Attr shade;
  // Cells expected to change: row, column, character, attribute.
  std::vector<std::tuple<int, int, int, int>> cells;
  // Cells expected to stay as they were.
  std::vector<std::pair<int, int>> untouched;
};

TEST(MakeWindow, DrawsTheFourShadowKinds) {
  // Interior rows 5-6, columns 10-13: frame rows 4-7, columns 9-14.
  const std::vector<ShadowCase> cases = {
      {"character shadow, lower left",
       ShadowStyle::Shade,
       {Colour::Black, Colour::LightGrey},
       {{5, 7, 176, 0x70},
        {5, 8, 176, 0x70},
        {7, 7, 176, 0x70},
        {8, 7, 176, 0x70},
        {8, 12, 176, 0x70}},
       {{4, 7}, {4, 8}, {8, 13}, {5, 6}}},
      {"attribute 0, lower left",
       ShadowStyle::BlackLowerLeft,
       {},
       {{5, 7, 'x', 0}, {7, 8, 'x', 0}, {8, 7, 'x', 0}, {8, 12, 'x', 0}},
       {{4, 8}, {8, 13}, {9, 7}}},
      {"attribute 8, lower left",
       ShadowStyle::DarkLowerLeft,
       {},
       {{5, 7, 'x', 8}, {7, 8, 'x', 8}, {8, 7, 'x', 8}, {8, 12, 'x', 8}},
       {{4, 8}, {8, 13}, {9, 7}}},
      {"attribute 8, lower right",
       ShadowStyle::DarkLowerRight,
       {},
       {{5, 15, 'x', 8}, {5, 16, 'x', 8}, {8, 16, 'x', 8}, {8, 11, 'x', 8}, {8, 15, 'x', 8}},
       {{4, 15}, {8, 10}, {5, 8}, {9, 16}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMachine m;
    FillBackground(m.screen);
    MakeWindow(
        m.machine,
        Window({5, 10, 6, 13}, WithShadow(Look(BorderStyle::Single, {Colour::Yellow, Colour::Blue}),
                                          c.shadow, c.shade)));
    for (auto [r, col, ch, attr] : c.cells) {
      EXPECT_EQ(m.screen.At(r, col).ch, ch) << r << "," << col;
      EXPECT_EQ(m.screen.At(r, col).attr, attr) << r << "," << col;
    }
    for (auto [r, col] : c.untouched)
      EXPECT_EQ(m.screen.At(r, col), (Cell{'x', 0x17})) << r << "," << col;
  }
}

TEST(MakeWindow, LeftShadowOfAWindowFramedFromColumnThreeFillsColumnsOneAndTwo) {
  sim::SimMachine m;
  FillBackground(m.screen);
  // The frame spans columns 3-21 and rows 9-11, so the left shadow lands in columns 1-2. Its
  // bottom row 12 runs from column 1 to 19, two columns left of the frame's right edge, leaving
  // column 20 as it was.
  MakeWindow(
      m.machine,
      Window({10, 4, 10, 20}, WithShadow(Look(BorderStyle::Single, {Colour::Yellow, Colour::Green}),
                                         ShadowStyle::DarkLowerLeft)));
  EXPECT_EQ(m.screen.At(10, 1).attr, 8);
  EXPECT_EQ(m.screen.At(11, 2).attr, 8);
  EXPECT_EQ(m.screen.At(12, 1).attr, 8);
  EXPECT_EQ(m.screen.At(12, 19).attr, 8);
  EXPECT_EQ(m.screen.At(12, 20).attr, 0x17);
}

TEST(MakeWindow, HidesTheCursorAndPacesCharactersOnlyWithoutFastWrite) {
  // Runs the same check with and without growing, as the pacing differs between the two.
  for (Opening explode : {kOpenAtOnce, Exploding(0)}) {
    sim::SimMachine fast, paced;
    const double start = fast.clock.Now();
    WindowLook look = WithShadow(Look(BorderStyle::Single, {Colour::Yellow, Colour::Green}),
                                 ShadowStyle::DarkLowerLeft);
    look.ExplodeDelay = explode;
    MakeWindow(fast.machine, Window({10, 30, 11, 49}, look, "", /*fast_write=*/true));
    MakeWindow(paced.machine, Window({10, 30, 11, 49}, look, "", /*fast_write=*/false));
    EXPECT_FALSE(fast.screen.CursorVisible());
    EXPECT_FALSE(paced.screen.CursorVisible());
    // Fast writes cost no simulated time and leave the screen exactly as a paced draw does.
    EXPECT_EQ(fast.clock.Now(), start);
    EXPECT_EQ(paced.screen.SaveAll(), fast.screen.SaveAll());
    if (!explode.grow) {
      // 4 frame rows of 22 characters, plus the shadow's 2 x 3 side and 22-cell bottom.
      EXPECT_NEAR(paced.clock.Now() - start, (4 * 22 + 6 + 22) * 64e-6, 1e-9);
    } else {
      EXPECT_GT(paced.clock.Now(), start);
      // When growing, every step is paced. The total is only bounded, not worked out.
      EXPECT_LT(paced.clock.Now() - start, 0.1);
    }
  }
}

TEST(MakeWindow, UpsideDownInteriorEndsInsteadOfGrowingForEver) {
  sim::SimMachine m;
  // A wait past 5 simulated seconds throws. Each pause here is 100 * 64 microseconds, so a growth
  // that never ended would reach that limit.
  m.clock.SetRunawayLimit(5);
  // The call returns; a window that grew for ever would meet the runaway limit, which throws.
  WindowLook look = Look(BorderStyle::Single);
  look.ExplodeDelay = Exploding(100);
  // The interior runs from row 12 up to row 6 and from column 40 back to column 30.
  EXPECT_NO_THROW(MakeWindow(m.machine, Window({12, 40, 6, 30}, look)));
}

}  // namespace
}  // namespace cs
