#include "editor/menu_page.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/draw.h"
#include "window/window.h"

namespace cs::editor {

namespace {

constexpr int kHelpRow = 22;

constexpr std::array<MenuItem, 6> kMainItems = {{
    {"System Information", "Information that relates directly to you and your BBS."},
    {"Modem Configuration", "Special information that helps CS to understand your modem."},
    {"Dialing Control", "Allows you to control when and where CS will call."},
    {"Shell to DOS", "Drop to DOS and return."},
    {"Save and Exit", "Save any changes made and exit immediately."},
    {"Abandon Changes ", "Exit CSCFG without saving any changes you've made."},
}};

// A label centred in the interior's width of m - 2 characters.
std::string CentredLabel(std::string_view label, int m) {
  const int lead = std::max((m - static_cast<int>(label.size())) / 2 - 1, 0);
  std::string out(static_cast<std::size_t>(lead), ' ');
  out += label;
  if (static_cast<int>(out.size()) < m - 2) out.resize(static_cast<std::size_t>(m - 2), ' ');
  return out;
}

}  // namespace

std::span<const MenuItem> MainMenuItems() { return kMainItems; }

PageGeometry PageGeometryFor(int n, int longest) {
  PageGeometry g{};
  g.m = longest + 4;
  g.top = 10 - n / 2;
  g.left = (86 - g.m) / 2 - 1;
  g.bottom = g.top + n - 1;
  g.right = g.left + g.m - 3;
  return g;
}

void ShowHelpLine(Editor& editor, std::string_view help) {
  const int l = static_cast<int>(help.size());
  const int left = (82 - l) / 2 - 1;
  const int right = left + l + 1;
  MakeWindow(editor.machine, {.Interior = {kHelpRow, left, kHelpRow, right},
                              .Look = kHelpLook,
                              .Title = " Extended Information ",
                              .VideoPage = 0,
                              .FastWrite = 0});
  Write(editor, kHelpRow, left + 1, help, kAttrHelpText);
}

int MenuPage(Editor& editor, std::string_view title, std::span<const MenuItem> items, PageKind kind,
             int current, const std::function<void(int)>& action) {
  TextScreen& screen = editor.machine.screen;
  const int n = static_cast<int>(items.size());
  int longest = 0;
  for (const MenuItem& item : items)
    longest = std::max(longest, static_cast<int>(item.label.size()));
  const PageGeometry g = PageGeometryFor(n, longest);
  if (kind == PageKind::Action || current < 1 || current > n) current = 1;

  const std::vector<Cell> before = screen.SaveAll();
  MakeWindow(editor.machine, {.Interior = {g.top, g.left, g.bottom, g.right},
                              .Look = kMenuLook,
                              .Title = title,
                              .VideoPage = 0,
                              .FastWrite = 0});
  auto label = [&](int i) {
    return CentredLabel(items[static_cast<std::size_t>(i - 1)].label, g.m);
  };
  for (int i = 1; i <= n; ++i) Write(editor, g.top + i - 1, g.left, label(i), kAttrLabel);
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
      current += key.scan == kScanUp ? -1 : 1;
      if (current < 1) current = n;
      if (current > n) current = 1;
      screen.RestoreAll(page);  // takes the old help box away
      page = screen.SaveAll();
      highlight();
      continue;
    }
    if (key.extended()) continue;
    if (key.ch == kEnter) {
      if (kind == PageKind::Choice || current == n) break;
      if (action) action(current);
    } else if (key.ch == kEsc && kind == PageKind::Action) {
      break;
    }
  }
  screen.RestoreAll(before);
  return kind == PageKind::Choice ? current : 0;
}

void MainMenu(Editor& editor) {
  editor.MainChoice =
      MenuPage(editor, " MAIN MENU ", MainMenuItems(), PageKind::Choice, editor.MainChoice);
}

}  // namespace cs::editor
