/*
 * Draws a framed, centred menu page and runs its key loop until it is left. Up and Down move a
 * highlight that wraps at either end, and each move redraws the help box on row 22 for the
 * highlighted item. The whole screen is saved before the page is drawn and restored when it is
 * left, so the page leaves nothing behind. A second snapshot of the drawn page, taken without help
 * box or highlight, lets each move wipe the old box. Choice pages end on Enter and return the
 * item; action pages run the caller's action on Enter and end on their last item or Esc.
 */
#include "editor/menu_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/draw.h"
#include "window/window.h"

namespace cs::editor {

namespace {

constexpr int kHelpRow = 22;

// A label centred in the interior's `width` characters.
std::string CentredLabel(std::string_view label, int width) {
  // The lead is half the spare width, rounded down and never negative: width 16 and "Speaker" (7
  // characters) give 4 blanks before the label.
  const int lead = std::max((width - static_cast<int>(label.size())) / 2, 0);
  std::string out(static_cast<std::size_t>(lead), ' ');
  out += label;
  // Trailing blanks fill the row to `width` (the example gets 5), so the highlight covers the
  // whole interior and a rewritten label leaves nothing of the old one; a label wider than `width`
  // is kept whole.
  if (static_cast<int>(out.size()) < width) out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

}  // namespace

// The interior is one blank wider than the longest label on each side: 5 items with a 16-character
// longest label give width 18, bottom = top + 4 and right = left + 17.
PageGeometry PageGeometryFor(int n, int longest) {
  PageGeometry g{};
  g.width = 1 + longest + 1;
  g.top = CentredTop(n);
  g.left = CentredLeft(g.width);
  g.bottom = g.top + n - 1;
  g.right = g.left + g.width - 1;
  return g;
}

void ShowHelpLine(Editor& editor, std::string_view help) {
  const int l = static_cast<int>(help.size());
  // The box's interior is the text plus a blank either side: a 40-character help text gives 42
  // columns, from left to right = left + 41, and the text starts one column in at left + 1.
  const int left = CentredLeft(1 + l + 1);  // the text with a blank either side
  const int right = left + l + 1;
  MakeWindow(editor.machine, {.Interior = {kHelpRow, left, kHelpRow, right},
                              .Look = kHelpLook,
                              .Title = " Extended Information ",
                              .VideoPage = 0,
                              .FastWrite = false});
  Write(editor, kHelpRow, left + 1, help, kAttrHelpText);
}

namespace {

std::size_t LongestLabel(std::span<const MenuItem> items) {
  std::size_t longest = 0;
  for (const MenuItem& item : items) longest = std::max(longest, item.label.size());
  return longest;
}

// The page's framed window, drawn exploding over the screen.
void DrawPageWindow(Editor& editor, const PageGeometry& g, std::string_view title) {
  MakeWindow(editor.machine, {.Interior = {g.top, g.left, g.bottom, g.right},
                              .Look = kMenuLook,
                              .Title = title,
                              .VideoPage = 0,
                              .FastWrite = false});
}

// The item above or below `current` (1-based) of `n`, wrapping round at either end.
int NextItem(int current, bool up, int n) {
  // Moving up from item 1 gives n, and moving down from item n gives 1.
  current += up ? -1 : 1;
  if (current < 1) return n;
  if (current > n) return 1;
  return current;
}

}  // namespace

int MenuPage(Editor& editor, std::string_view title, std::span<const MenuItem> items, PageKind kind,
             int current, const std::function<void(int)>& action) {
  TextScreen& screen = editor.machine.screen;
  const int n = static_cast<int>(items.size());
  const PageGeometry g = PageGeometryFor(n, static_cast<int>(LongestLabel(items)));
  // Action pages always start on their first item, and an out-of-range `current` falls back to 1
  // as well.
  if (kind == PageKind::Action || current < 1 || current > n) current = 1;

  // Restored when the loop ends, so the screen comes back exactly as it was under the page.
  const std::vector<Cell> before = screen.SaveAll();
  DrawPageWindow(editor, g, title);
  auto label = [&](int i) {
    return CentredLabel(items[static_cast<std::size_t>(i - 1)].label, g.width);
  };
  for (int i = 1; i <= n; ++i) Write(editor, g.top + i - 1, g.left, label(i), kAttrLabel);
  // The page with every label plain and no help box; restoring it removes the old highlight and
  // box before the next ones are drawn.
  std::vector<Cell> page = screen.SaveAll();
  auto highlight = [&] {
    ShowHelpLine(editor, items[static_cast<std::size_t>(current - 1)].help);
    Write(editor, g.top + current - 1, g.left, label(current), kAttrHighlight);
  };
  highlight();

  for (;;) {
    const Key key = WaitKey(editor);
    if (key.extended() && (key.scan == kScanUp || key.scan == kScanDown)) {
      Write(editor, g.top + current - 1, g.left, label(current), kAttrLabel);
      current = NextItem(current, key.scan == kScanUp, n);
      screen.RestoreAll(page);  // takes the old help box away
      // Re-saving keeps `page` free of any help box for the next move.
      page = screen.SaveAll();
      highlight();
      continue;
    }
    if (key.extended()) continue;
    if (key.ch == kEnter) {
      // On an action page the last item ("Return to Main") leaves instead of running the action;
      // the other items run it, and the loop goes on with the page in place.
      if (kind == PageKind::Choice || current == n) break;
      if (action) action(current);
    } else if (key.ch == kEsc && kind == PageKind::Action) {
      break;
    }
  }
  screen.RestoreAll(before);
  return kind == PageKind::Choice ? current : 0;
}

}  // namespace cs::editor
