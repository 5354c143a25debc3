#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_colours.h"

namespace cs {

// One cell of the PC text screen: a code page 437 character and its attribute byte
// (background * 16 + foreground, plus 128 for blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = Attr{}.Byte();  // light grey on black
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
// Rows 1..24 are the teletype's text area; row 25 is written only directly (the status band).
inline constexpr int kTextAreaRows = 24;
inline constexpr Rect kWholeScreen{1, 1, kScreenRows, kScreenCols};
inline constexpr Rect kTextArea{1, 1, kTextAreaRows, kScreenCols};  // the teletype's rows

// The 80 x 25 text screen as video memory, plus a teletype console on rows 1..24 on top of it.
// Rows and columns are 1-based throughout. The same class serves the simulated machine and
// the real one (where a presenter draws it on the terminal), so what the sysop sees is exactly
// what tests read back.
class TextScreen {
 public:
  TextScreen();

  // --- video memory ---
  const Cell& At(int row, int col) const;
  void Put(int row, int col, Cell cell);
  // Writes text at row/col in one attribute, clipped at the end of the row.
  void WriteText(int row, int col, std::string_view text, Attr attr);
  void SetAttrRect(const Rect& rect, Attr attr);
  // Cells of a rectangle in screen order (row by row).
  std::vector<Cell> ReadRect(const Rect& rect) const;
  void WriteRect(const Rect& rect, const std::vector<Cell>& cells);
  // Scrolls a rectangle up by `lines` (down when negative), filling with blanks in `attr`.
  void ScrollRect(const Rect& rect, int lines, std::uint8_t attr);
  // Scrolls like ScrollRect; the lines brought in take the attribute of the rectangle's
  // top-left cell as it is before the scroll (the curtain effects of the editor).
  void ScrollRectCornerFill(const Rect& rect, int lines);
  // Copies the cells of `from` in a whole-screen image (as SaveAll gives it) into the screen,
  // with the block's top-left corner at `to`.
  void CopyBlock(const std::vector<Cell>& image, const Rect& from, Position to);
  // Blanks all 25 rows in one attribute and homes the cursor.
  void ClearAll(Attr attr);
  std::vector<Cell> SaveAll() const { return ReadRect(kWholeScreen); }
  void RestoreAll(const std::vector<Cell>& cells) { WriteRect(kWholeScreen, cells); }

  // --- cursor ---
  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_ > kScreenCols ? kScreenCols : cursor_col_; }
  void SetCursor(int row, int col);
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursorVisible(bool visible);
  // Cursor shape as start and end scan lines.
  void SetCursorShape(int start, int end);
  int CursorShapeStart() const { return cursor_start_; }
  int CursorShapeEnd() const { return cursor_end_; }

  // --- teletype console (rows 1..24) ---
  // Colours for printing.
  void SetColour(Attr attr) { SetTextAttr(attr.Byte()); }
  void SetColour(Fore fore, Colour back) { SetColour(Attr{fore, back}); }
  std::uint8_t TextAttr() const { return text_attr_; }
  void SetTextAttr(std::uint8_t attr);
  // Prints at the cursor: CR, LF, BS and BEL act as on a DOS console; other bytes are glyphs.
  // Printing wraps after column 80 and scrolls rows 1..24.
  void Print(std::string_view text);
  void NewLine();
  // Clears rows 1..24 in the current colour and homes the cursor.
  void ClearTextArea();

  void Beep() {
    ++beeps_;
    ++version_;
  }
  int Beeps() const { return beeps_; }

  // --- reading back (tests, presenters) ---
  // The characters of one row, trailing blanks kept (80 characters).
  std::string RowText(int row) const;
  // All rows joined with '\n', trailing blanks of each row removed.
  std::string Text() const;
  // Grows on every change, so a presenter can tell when to redraw.
  std::uint64_t Version() const { return version_; }

 private:
  void LineFeed();
  // The steps of ScrollRect, on a rectangle that lies on the screen.
  void FillRect(const Rect& area, Cell blank);
  void ScrollUp(const Rect& area, int lines, Cell blank);
  void ScrollDown(const Rect& area, int lines, Cell blank);

  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_{};
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = true;
  int cursor_start_ = 6;
  int cursor_end_ = 7;
  std::uint8_t text_attr_ = Attr{}.Byte();
  int beeps_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace cs
