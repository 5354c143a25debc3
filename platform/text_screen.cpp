/*
 * Keeps an 80 x 25 grid of character-and-attribute cells, addressed 1-based over a 0-based array,
 * with a teletype cursor that prints onto rows 1..24. Direct writes such as Put, WriteText,
 * WriteRect and the scrolls change cells at given positions. Print, NewLine and LineFeed move the
 * shared cursor and scroll the text area. Each change that alters what is shown increments
 * version_, which presenters compare to decide when to redraw.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace cs {

namespace {
bool Inside(int row, int col) {
  return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
}

// The part of `rect` that lies on the screen.
Rect OnScreen(const Rect& rect) {
  // Clamps each edge independently, e.g. {0, 0, 30, 90} becomes {1, 1, 25, 80}.
  return {std::max(rect.top, 1), std::max(rect.left, 1), std::min(rect.bottom, kScreenRows),
          std::min(rect.right, kScreenCols)};
}
}  // namespace

TextScreen::TextScreen() = default;

const Cell& TextScreen::At(int row, int col) const {
  // Reads off the screen get this default blank cell, so callers may pass any coordinates.
  static const Cell kOutside{};
  if (!Inside(row, col)) return kOutside;
  return cells_[row - 1][col - 1];
}

void TextScreen::Put(int row, int col, Cell cell) {
  if (!Inside(row, col)) return;
  cells_[row - 1][col - 1] = cell;
  ++version_;
}

void TextScreen::WriteText(int row, int col, std::string_view text, Attr attr) {
  const std::uint8_t byte = attr.Byte();
  for (char c : text) {
    // Nothing past column 80 can land, so the rest of the text is skipped.
    if (col > kScreenCols) break;
    Put(row, col++, Cell{static_cast<std::uint8_t>(c), byte});
  }
}

void TextScreen::SetAttrRect(const Rect& rect, Attr attr) {
  const std::uint8_t byte = attr.Byte();
  for (int r = rect.top; r <= rect.bottom; ++r)
    for (int c = rect.left; c <= rect.right; ++c)
      if (Inside(r, c)) {
        // The version grows once for each cell that changes.
        cells_[r - 1][c - 1].attr = byte;
        ++version_;
      }
}

std::vector<Cell> TextScreen::ReadRect(const Rect& rect) const {
  std::vector<Cell> out;
  if (!rect.Empty())
    out.reserve(static_cast<std::size_t>(rect.Rows()) * static_cast<std::size_t>(rect.Cols()));
  // Off-screen positions still produce a default cell from At, so the vector holds one entry per
  // cell of the rectangle.
  for (int r = rect.top; r <= rect.bottom; ++r)
    for (int c = rect.left; c <= rect.right; ++c) out.push_back(At(r, c));
  return out;
}

void TextScreen::WriteRect(const Rect& rect, const std::vector<Cell>& cells) {
  // Scrolling text moves whole rectangles often: cells go straight in, one version step.
  std::size_t i = 0;
  for (int r = rect.top; r <= rect.bottom; ++r)
    for (int c = rect.left; c <= rect.right; ++c) {
      // A short vector leaves the remaining cells as they were, and extra entries are ignored.
      if (i >= cells.size()) {
        ++version_;
        return;
      }
      const Cell& cell = cells[i++];
      if (Inside(r, c)) cells_[r - 1][c - 1] = cell;
    }
  ++version_;
}

void TextScreen::ScrollRect(const Rect& rect, int lines, std::uint8_t attr) {
  const Rect area = OnScreen(rect);
  if (area.Empty() || lines == 0) return;
  const Cell blank{' ', attr};
  // A scroll of at least the area's height leaves no row standing: a 24-row area scrolled by 24 or
  // -24 is simply filled.
  if (lines >= area.Rows() || -lines >= area.Rows())
    FillRect(area, blank);
  else if (lines > 0)
    ScrollUp(area, lines, blank);
  else
    ScrollDown(area, -lines, blank);
  ++version_;
}

void TextScreen::FillRect(const Rect& area, Cell blank) {
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) cells_[r - 1][c - 1] = blank;
}

void TextScreen::ScrollUp(const Rect& area, int lines, Cell blank) {
  if (area.left == 1 && area.right == kScreenCols) {
    // Whole rows move at once.
    for (int r = area.top; r + lines <= area.bottom; ++r) cells_[r - 1] = cells_[r + lines - 1];
    for (int r = area.bottom - lines + 1; r <= area.bottom; ++r) cells_[r - 1].fill(blank);
    return;
  }
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c)
      cells_[r - 1][c - 1] = r + lines <= area.bottom ? cells_[r + lines - 1][c - 1] : blank;
}

void TextScreen::ScrollDown(const Rect& area, int lines, Cell blank) {
  // Going bottom-up, each source row above is read before it is overwritten.
  for (int r = area.bottom; r >= area.top; --r)
    for (int c = area.left; c <= area.right; ++c)
      cells_[r - 1][c - 1] = r - lines >= area.top ? cells_[r - lines - 1][c - 1] : blank;
}

void TextScreen::ScrollRectCornerFill(const Rect& rect, int lines) {
  // The corner attribute is read before ScrollRect runs, so the fill uses the colour that was
  // there before the scroll.
  ScrollRect(rect, lines, At(rect.top, rect.left).attr);
}

void TextScreen::CopyBlock(const std::vector<Cell>& image, const Rect& from, Position to) {
  for (int r = 0; r < from.Rows(); ++r)
    for (int c = 0; c < from.Cols(); ++c) {
      const int sr = from.top + r, sc = from.left + c;
      if (!Inside(sr, sc) || !Inside(to.row + r, to.col + c)) continue;
      // The image is indexed as a whole-screen, 80-column layout; blocks whose source or
      // destination falls off the screen are skipped cell by cell.
      const std::size_t i =
          static_cast<std::size_t>(sr - 1) * kScreenCols + static_cast<std::size_t>(sc - 1);
      if (i < image.size()) cells_[to.row + r - 1][to.col + c - 1] = image[i];
    }
  ++version_;
}

void TextScreen::ClearAll(Attr attr) {
  // Scrolling by all 25 rows always takes the fill path.
  ScrollRect(kWholeScreen, kScreenRows, attr.Byte());
  SetCursor(1, 1);
}

void TextScreen::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 1, kScreenRows);
  cursor_col_ = std::clamp(col, 1, kScreenCols);
  ++version_;
}

void TextScreen::SetCursorVisible(bool visible) {
  cursor_visible_ = visible;
  ++version_;
}

void TextScreen::SetCursorShape(int start, int end) {
  cursor_start_ = start;
  cursor_end_ = end;
  ++version_;
}

// Only later printing uses this attribute, so the version does not change.
void TextScreen::SetTextAttr(std::uint8_t attr) { text_attr_ = attr; }

void TextScreen::LineFeed() {
  // Row 25 is never scrolled; LineFeed leaves the version step to its callers.
  if (cursor_row_ >= kTextAreaRows) {
    ScrollRect(kTextArea, 1, text_attr_);
    cursor_row_ = kTextAreaRows;
  } else {
    ++cursor_row_;
  }
}

void TextScreen::Print(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (c) {
      case '\r':
        cursor_col_ = 1;
        break;
      case '\n':
        LineFeed();
        break;
      // Backspace moves the cursor without erasing.
      case 8:
        if (cursor_col_ > 1) --cursor_col_;
        break;
      case 7:
        ++beeps_;
        break;
      default:
        // The wrap is deferred until a glyph arrives at column 81.
        if (cursor_col_ > kScreenCols) {
          cursor_col_ = 1;
          LineFeed();
        }
        // Cells are written directly, and the version steps once at the end.
        cells_[cursor_row_ - 1][cursor_col_ - 1] = Cell{c, text_attr_};
        ++cursor_col_;
        // The cursor rests past the last column until the next glyph wraps it, so a line of
        // exactly 80 characters followed by CR LF does not leave an empty row behind.
        break;
    }
  }
  ++version_;
}

void TextScreen::NewLine() {
  cursor_col_ = 1;
  LineFeed();
  ++version_;
}

void TextScreen::ClearTextArea() {
  for (int r = 1; r <= kTextAreaRows; ++r)
    for (auto& cell : cells_[r - 1]) cell = Cell{' ', text_attr_};
  cursor_row_ = 1;
  cursor_col_ = 1;
  ++version_;
}

std::string TextScreen::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kScreenCols; ++c) out += static_cast<char>(At(row, c).ch);
  return out;
}

std::string TextScreen::Text() const {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    std::string row = RowText(r);
    // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, emptying the row.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row;
    if (r < kScreenRows) out += '\n';
  }
  return out;
}

}  // namespace cs
