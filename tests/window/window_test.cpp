#include "window/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"

namespace cs {
namespace {

std::string Chars(const TextScreen& s, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.At(row, c).ch);
  return out;
}

std::string Repeat(int code, int n) { return std::string(n, static_cast<char>(code)); }
std::string Ch(int code) { return std::string(1, static_cast<char>(code)); }

// Fills the screen with a pattern so that what a window leaves untouched shows.
void FillBackground(TextScreen& s) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) s.Put(r, c, Cell{'x', 0x17});
}

struct StyleCase {
  int style;
  std::string top, middle, bottom;
};

TEST(MakeWindow, DrawsEachBorderStyleWithBlankInteriorInFrameColours) {
  // Interior rows 5-6, columns 10-13 (four wide): the frame covers rows 4-7, columns 9-14.
  const std::vector<StyleCase> cases = {
      {0, "      ", "      ", "      "},
      {1, Ch(218) + Repeat(196, 4) + Ch(191), Ch(179) + "    " + Ch(179),
       Ch(192) + Repeat(196, 4) + Ch(217)},
      {2, Ch(201) + Repeat(205, 4) + Ch(187), Ch(186) + "    " + Ch(186),
       Ch(200) + Repeat(205, 4) + Ch(188)},
      {3, Ch(214) + Repeat(196, 4) + Ch(183), Ch(186) + "    " + Ch(186),
       Ch(211) + Repeat(196, 4) + Ch(189)},
      {4, Ch(213) + Repeat(205, 4) + Ch(184), Ch(179) + "    " + Ch(179),
       Ch(212) + Repeat(205, 4) + Ch(190)},
      {7, "      ", "      ", "      "},
      {-1, "      ", "      ", "      "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    sim::SimMachine m;
    FillBackground(m.screen);
    MakeWindow(m.machine, {.TopRow = 5,
                           .LeftCol = 10,
                           .BottomRow = 6,
                           .RightCol = 13,
                           .BorderStyle = c.style,
                           .FrameFore = 14,
                           .FrameBack = 4,
                           .ExplodeDelay = 0,
                           .Shadow = 0,
                           .TitleColour = -1,
                           .Title = "",
                           .VideoPage = 0,
                           .FastWrite = 1});
    EXPECT_EQ(Chars(m.screen, 4, 9, 14), c.top);
    EXPECT_EQ(Chars(m.screen, 5, 9, 14), c.middle);
    EXPECT_EQ(Chars(m.screen, 6, 9, 14), c.middle);
    EXPECT_EQ(Chars(m.screen, 7, 9, 14), c.bottom);
    for (int r = 4; r <= 7; ++r)
      for (int col = 9; col <= 14; ++col) EXPECT_EQ(m.screen.At(r, col).attr, 0x4E);
    // Nothing outside the frame is touched when there is no shadow.
    EXPECT_EQ(Chars(m.screen, 3, 8, 15), "xxxxxxxx");
    EXPECT_EQ(Chars(m.screen, 8, 8, 15), "xxxxxxxx");
    EXPECT_EQ(m.screen.At(5, 8).ch, 'x');
    EXPECT_EQ(m.screen.At(5, 15).ch, 'x');
  }
}

TEST(MakeWindow, FrameAttributeBlinksWithForegroundSixteenUp) {
  sim::SimMachine m;
  MakeWindow(m.machine, {.TopRow = 5,
                         .LeftCol = 10,
                         .BottomRow = 5,
                         .RightCol = 12,
                         .BorderStyle = 1,
                         .FrameFore = 30,
                         .FrameBack = 1,
                         .ExplodeDelay = 0,
                         .Shadow = 0,
                         .TitleColour = -1,
                         .Title = "",
                         .VideoPage = 0,
                         .FastWrite = 1});
  EXPECT_EQ(m.screen.At(4, 9).attr, 0x80 + 0x1E);
  EXPECT_EQ(m.screen.At(5, 11).attr, 0x80 + 0x1E);
}

struct TitleCase {
  const char* name;
  int style;
  int title_colour;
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
      {"fits exactly, colour 15",
       4,
       15,
       eighteen,
       Ch(213) + "[" + eighteen + "]" + Repeat(205, 1) + Ch(184),
       {frame, 0x4F, 0x4F, 0x4F}},
      {"one too long: no brackets either", 4, 15, eighteen + "S", Ch(213) + h + Ch(184), {frame}},
      {"colour -1 stays in frame colours",
       4,
       -1,
       " MAIN MENU ",
       Ch(213) + "[ MAIN MENU ]" + Repeat(205, 8) + Ch(184),
       {frame, frame, frame, frame}},
      {"colour 32 and up is a whole attribute",
       4,
       0x71,
       "Hi",
       Ch(213) + "[Hi]" + Repeat(205, 17) + Ch(184),
       {frame, 0x71, 0x71, frame}},
      {"blinking title colour",
       4,
       31,
       "Hi",
       Ch(213) + "[Hi]" + Repeat(205, 17) + Ch(184),
       {frame, 0xCF, 0xCF, frame}},
      {"invisible border still shows brackets",
       9,
       15,
       "Hi",
       " [Hi]" + std::string(18, ' '),
       {frame, 0x4F, 0x4F, frame}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMachine m;
    MakeWindow(m.machine, {.TopRow = 7,
                           .LeftCol = 30,
                           .BottomRow = 12,
                           .RightCol = 50,
                           .BorderStyle = c.style,
                           .FrameFore = 14,
                           .FrameBack = 4,
                           .ExplodeDelay = 0,
                           .Shadow = 0,
                           .TitleColour = c.title_colour,
                           .Title = c.title,
                           .VideoPage = 0,
                           .FastWrite = 1});
    EXPECT_EQ(Chars(m.screen, 6, 29, 51), c.top);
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

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "cols " << s.left << "-" << s.right << " rows " << s.top << "-" << s.bottom;
}

// Finds the single-line box on a blank screen: its top-left and bottom-right corners.
Seen BoxOnScreen(const TextScreen& s) {
  Seen seen{0, 0, 0, 0};
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      if (s.At(r, c).ch == 218) seen.left = c + 1, seen.top = r + 1;
      if (s.At(r, c).ch == 217) seen.right = c - 1, seen.bottom = r - 1;
    }
  return seen;
}

TEST(MakeWindow, ExplodesFromTheCentreInFourStepsWithAPauseAfterEach) {
  sim::SimMachine m;
  const double start = m.clock.Now();
  const double step = 1000 * 64e-6;  // ExplodeDelay 1000 horizontal retraces
  std::vector<Seen> steps;
  std::vector<TextScreen> shots;
  for (int k = 0; k < 4; ++k)
    m.clock.ScheduleAt(start + (k + 0.5) * step, [&] {
      // Only the latest box is kept on a blank screen for each moment.
      steps.push_back(BoxOnScreen(m.screen));
      shots.push_back(m.screen);
      m.screen = TextScreen();
    });
  MakeWindow(m.machine, {.TopRow = 7,
                         .LeftCol = 30,
                         .BottomRow = 12,
                         .RightCol = 50,
                         .BorderStyle = 1,
                         .FrameFore = 14,
                         .FrameBack = 4,
                         .ExplodeDelay = 1000,
                         .Shadow = -2,
                         .TitleColour = -1,
                         .Title = "",
                         .VideoPage = 0,
                         .FastWrite = 1});
  EXPECT_NEAR(m.clock.Now() - start, 4 * step, 1e-9);
  const std::vector<Seen> expected = {
      {37, 43, 9, 10}, {34, 46, 8, 11}, {31, 49, 7, 12}, {30, 50, 7, 12}};
  EXPECT_EQ(steps, expected);
  // Each step carries its own shadow: the second box's shadow starts two columns left of it.
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[1].At(8, 31).attr, 8);
  EXPECT_EQ(shots[1].At(13, 45).attr, 8);
  EXPECT_EQ(shots[1].At(13, 46).attr, 7);
}

TEST(MakeWindow, NegativeDelayAnimatesWithoutPausesAndEndsLikeAnImmediateDraw) {
  sim::SimMachine exploded, at_once;
  FillBackground(exploded.screen);
  FillBackground(at_once.screen);
  const double start = exploded.clock.Now();
  MakeWindow(exploded.machine, {.TopRow = 7,
                                .LeftCol = 30,
                                .BottomRow = 12,
                                .RightCol = 50,
                                .BorderStyle = 2,
                                .FrameFore = 14,
                                .FrameBack = 3,
                                .ExplodeDelay = -1,
                                .Shadow = -2,
                                .TitleColour = 15,
                                .Title = " Please Select ",
                                .VideoPage = 0,
                                .FastWrite = 1});
  MakeWindow(at_once.machine, {.TopRow = 7,
                               .LeftCol = 30,
                               .BottomRow = 12,
                               .RightCol = 50,
                               .BorderStyle = 2,
                               .FrameFore = 14,
                               .FrameBack = 3,
                               .ExplodeDelay = 0,
                               .Shadow = -2,
                               .TitleColour = 15,
                               .Title = " Please Select ",
                               .VideoPage = 0,
                               .FastWrite = 1});
  EXPECT_EQ(exploded.clock.Now(), start);
  EXPECT_EQ(exploded.screen.SaveAll(), at_once.screen.SaveAll());
}

struct ShadowCase {
  const char* name;
  int shadow;
  // Cells expected to change: row, column, character, attribute.
  std::vector<std::tuple<int, int, int, int>> cells;
  // Cells expected to stay as they were.
  std::vector<std::pair<int, int>> untouched;
};

TEST(MakeWindow, DrawsTheFourShadowKinds) {
  // Interior rows 5-6, columns 10-13: frame rows 4-7, columns 9-14.
  const std::vector<ShadowCase> cases = {
      {"character shadow, lower left",
       0x70,
       {{5, 7, 176, 0x70},
        {5, 8, 176, 0x70},
        {7, 7, 176, 0x70},
        {8, 7, 176, 0x70},
        {8, 12, 176, 0x70}},
       {{4, 7}, {4, 8}, {8, 13}, {5, 6}}},
      {"attribute 0, lower left",
       -1,
       {{5, 7, 'x', 0}, {7, 8, 'x', 0}, {8, 7, 'x', 0}, {8, 12, 'x', 0}},
       {{4, 8}, {8, 13}, {9, 7}}},
      {"attribute 8, lower left",
       -2,
       {{5, 7, 'x', 8}, {7, 8, 'x', 8}, {8, 7, 'x', 8}, {8, 12, 'x', 8}},
       {{4, 8}, {8, 13}, {9, 7}}},
      {"attribute 8, lower right",
       -3,
       {{5, 15, 'x', 8}, {5, 16, 'x', 8}, {8, 16, 'x', 8}, {8, 11, 'x', 8}, {8, 15, 'x', 8}},
       {{4, 15}, {8, 10}, {5, 8}, {9, 16}}},
      {"lower right for anything below -3", -9, {{5, 15, 'x', 8}, {8, 11, 'x', 8}}, {{4, 15}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMachine m;
    FillBackground(m.screen);
    MakeWindow(m.machine, {.TopRow = 5,
                           .LeftCol = 10,
                           .BottomRow = 6,
                           .RightCol = 13,
                           .BorderStyle = 1,
                           .FrameFore = 14,
                           .FrameBack = 1,
                           .ExplodeDelay = 0,
                           .Shadow = c.shadow,
                           .TitleColour = -1,
                           .Title = "",
                           .VideoPage = 0,
                           .FastWrite = 1});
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
  MakeWindow(m.machine, {.TopRow = 10,
                         .LeftCol = 4,
                         .BottomRow = 10,
                         .RightCol = 20,
                         .BorderStyle = 1,
                         .FrameFore = 14,
                         .FrameBack = 2,
                         .ExplodeDelay = 0,
                         .Shadow = -2,
                         .TitleColour = -1,
                         .Title = "",
                         .VideoPage = 0,
                         .FastWrite = 1});
  EXPECT_EQ(m.screen.At(10, 1).attr, 8);
  EXPECT_EQ(m.screen.At(11, 2).attr, 8);
  EXPECT_EQ(m.screen.At(12, 1).attr, 8);
  EXPECT_EQ(m.screen.At(12, 19).attr, 8);
  EXPECT_EQ(m.screen.At(12, 20).attr, 0x17);
}

TEST(MakeWindow, HidesTheCursorAndPacesCharactersOnlyWithoutFastWrite) {
  for (int explode : {0, -1}) {
    sim::SimMachine fast, paced;
    const double start = fast.clock.Now();
    MakeWindow(fast.machine, {.TopRow = 10,
                              .LeftCol = 30,
                              .BottomRow = 11,
                              .RightCol = 49,
                              .BorderStyle = 1,
                              .FrameFore = 14,
                              .FrameBack = 2,
                              .ExplodeDelay = explode,
                              .Shadow = -2,
                              .TitleColour = -1,
                              .Title = "",
                              .VideoPage = 0,
                              .FastWrite = 1});
    MakeWindow(paced.machine, {.TopRow = 10,
                               .LeftCol = 30,
                               .BottomRow = 11,
                               .RightCol = 49,
                               .BorderStyle = 1,
                               .FrameFore = 14,
                               .FrameBack = 2,
                               .ExplodeDelay = explode,
                               .Shadow = -2,
                               .TitleColour = -1,
                               .Title = "",
                               .VideoPage = 0,
                               .FastWrite = 0});
    EXPECT_FALSE(fast.screen.CursorVisible());
    EXPECT_FALSE(paced.screen.CursorVisible());
    EXPECT_EQ(fast.clock.Now(), start);
    EXPECT_EQ(paced.screen.SaveAll(), fast.screen.SaveAll());
    if (explode == 0) {
      // 4 frame rows of 22 characters, plus the shadow's 2 x 3 side and 22-cell bottom.
      EXPECT_NEAR(paced.clock.Now() - start, (4 * 22 + 6 + 22) * 64e-6, 1e-9);
    } else {
      EXPECT_GT(paced.clock.Now(), start);
      EXPECT_LT(paced.clock.Now() - start, 0.1);
    }
  }
}

TEST(MakeWindow, UpsideDownInteriorEndsInsteadOfGrowingForEver) {
  sim::SimMachine m;
  m.clock.SetRunawayLimit(5);
  // The call returns; a window that grew for ever would meet the runaway limit, which throws.
  EXPECT_NO_THROW(MakeWindow(m.machine, {.TopRow = 12,
                                         .LeftCol = 40,
                                         .BottomRow = 6,
                                         .RightCol = 30,
                                         .BorderStyle = 1,
                                         .FrameFore = 14,
                                         .FrameBack = 2,
                                         .ExplodeDelay = 100,
                                         .Shadow = 0,
                                         .TitleColour = -1,
                                         .Title = "",
                                         .VideoPage = 0,
                                         .FastWrite = 1}));
}

}  // namespace
}  // namespace cs
