/*
 * Draws the staggered banner backdrop and the plain grey text screen, and animates the whole
 * screen out and back in. The animation works on kScreenCols / 20 vertical bands of 20 columns,
 * with neighbouring bands scrolled in opposite directions. Each step moves every band by one line,
 * then waits for the retrace. WipeScreen and RollInScreen move each band in opposite directions,
 * so a screen wiped out can be rolled back in from a saved image.
 */
#include "editor/screen_effects.h"

#include "editor/draw.h"

namespace cs::editor {

namespace {

constexpr int kBandWidth = 20;
constexpr int kBands = kScreenCols / kBandWidth;

// Band 0 starts at column 1, band 1 at 21 and band 3 at 61.
int BandLeft(int band) { return band * kBandWidth + 1; }

}  // namespace

int BackdropStart(int row) {
  static constexpr int kStart[4] = {12, 2, 8, 5};  // by row mod 4
  // Row 1 starts at banner character 2, and row 4 at character 12.
  return kStart[row % 4];
}

void DrawBackdrop(Editor& editor) {
  // The grey clear comes first so that, where a row's cut of the banner is shorter than the
  // screen, the rest of the row stays blank.
  editor.machine.screen.ClearAll(kAttrGrey);
  for (int row = 1; row <= kScreenRows; ++row)
    Write(editor, row, 1,
          kBanner.substr(static_cast<std::size_t>(BackdropStart(row) - 1), kScreenCols),
          kAttrBackdrop);
}

void WipeScreen(Editor& editor) {
  TextScreen& screen = editor.machine.screen;
  // kScreenRows steps, each scrolling every band one line, are enough to push each band's whole
  // contents off the screen.
  for (int step = 0; step < kScreenRows; ++step) {
    for (int band = 0; band < kBands; ++band) {
      const int left = BandLeft(band);
      // Bands 1 and 3 move down, 2 and 4 up.
      screen.ScrollRectCornerFill(1, left, kScreenRows, left + kBandWidth - 1,
                                  band % 2 == 0 ? -1 : 1);
    }
    editor.machine.clock.WaitRetrace();
  }
}

void RollInScreen(Editor& editor, const std::vector<Cell>& image) {
  TextScreen& screen = editor.machine.screen;
  for (int k = 1; k <= kScreenRows; ++k) {
    for (int band = 0; band < kBands; ++band) {
      const int left = BandLeft(band);
      const int right = left + kBandWidth - 1;
      if (band % 2 == 0) {
        // Up, the saved row k coming in at the bottom.
        screen.ScrollRectCornerFill(1, left, kScreenRows, right, 1);
        // Traced for an upward band: step 1 puts saved row 1 at row 25, and each later step lifts
        // it one row, so after 25 steps every saved row is back in its place.
        screen.CopyBlock(image, k, left, kScreenRows, left, 1, kBandWidth);
      } else {
        // Down, the saved row 26 - k coming in at the top.
        screen.ScrollRectCornerFill(1, left, kScreenRows, right, -1);
        // A downward band mirrors this: step 1 puts saved row 25 at the top, and after 25 steps
        // saved row 1 has arrived at row 1.
        screen.CopyBlock(image, kScreenRows + 1 - k, left, 1, left, 1, kBandWidth);
      }
      editor.machine.clock.WaitFineUnits(kBandWidth);  // the copy waits for the retrace
    }
    editor.machine.clock.WaitRetrace();
  }
}

void PlainScreen(Editor& editor, const std::vector<std::string_view>& lines) {
  TextScreen& screen = editor.machine.screen;
  screen.ClearAll(kAttrGrey);
  screen.SetColour(kAttrGrey);
  int row = 1;
  for (std::string_view line : lines) {
    // Lines past the last screen row are dropped.
    if (row > kScreenRows) break;
    Write(editor, row++, 1, line, kAttrGrey);
  }
  // The cursor goes to the row after the last line printed, held at the last row: 3 lines leave it
  // at row 4, and 25 or more leave it at row 25.
  screen.SetCursor(std::min(row, kScreenRows), 1);
  SetCursorShape(editor, kUnderlineCursor);
  screen.SetCursorVisible(true);
}

}  // namespace cs::editor
