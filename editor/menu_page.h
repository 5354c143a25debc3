#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace cs::editor {

// One line of a menu page: its label and the help text shown while it is highlighted.
struct MenuItem {
  std::string_view label;
  std::string_view help;
};

// A choice page hands back the item chosen (the main menu); an action page runs an item's
// action in place and is left by its last item ("Return to Main") or Esc.
enum class PageKind { Choice, Action };

// Where a page of n items with labels of at most `longest` characters stands: its interior,
// as wide as the longest label with a blank either side.
struct PageGeometry {
  int width;
  int top, left, bottom, right;
};
PageGeometry PageGeometryFor(int item_count, int longest_label);

// Draws the page over the screen, runs its key loop and removes it again, leaving the screen
// exactly as before. `current` is the item highlighted first (1-based; choice pages). Returns
// the item chosen for a choice page; 0 for an action page. `action` runs for Enter on an
// action page's items other than the last.
int MenuPage(Editor& editor, std::string_view title, std::span<const MenuItem> items, PageKind kind,
             int current, const std::function<void(int item)>& action = {});

// The help box on row 22 for one help text.
void ShowHelpLine(Editor& editor, std::string_view help);

// The lines of a page for a table whose rows have a label and a help text.
template <class Rows>
std::vector<MenuItem> MenuItemsOf(const Rows& rows) {
  std::vector<MenuItem> items;
  items.reserve(std::size(rows));
  for (const auto& row : rows) items.push_back({row.label, row.help});
  return items;
}

}  // namespace cs::editor
