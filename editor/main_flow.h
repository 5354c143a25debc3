#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "editor/editor.h"
#include "editor/settings_pages.h"

namespace cs::editor {

// What the run does once a main menu entry has done its work.
enum class AfterEntry { BackToMenu, EndRun };

// One entry of the main menu: its label, its help text and what choosing it does: open a
// settings page, or an action of its own.
struct MainMenuEntry {
  using Action = AfterEntry (*)(Editor&);
  std::string_view label;
  std::string_view help;
  std::variant<const SettingsPage*, Action> action;
};

// The main menu's entries, in order.
std::span<const MainMenuEntry> MainMenuEntries();

// The main menu with item `current` (1-based) highlighted first. Returns the item chosen; the
// menu has removed itself from the screen.
int MainMenu(Editor& editor, int current);

// The whole run of the editor on its machine: load CS.CFG, title screen, backdrop, main menu
// with its pages and the shell, then save or abandon and the closing screen. Returns the
// program's exit status: 0 after saving or abandoning, 1 when CS.CFG could not be loaded (its
// report stays on the screen). Throws TerminalGone when the sysop's terminal goes away.
int RunEditor(Editor& editor);

// RunEditor for the program's main: a failure that no input explains (out of memory, another
// unexpected exception) ends the run with status 1 and `failure` saying why in a line, so the
// caller can restore the terminal before telling it. TerminalGone passes through.
int RunEditorReportingFailures(Editor& editor, std::string& failure);

// Shell to the command interpreter and back, the screen wiped and rolled in again.
void ShellOut(Editor& editor);

// Saves the working values; on failure the reason is shown over the main menu and false
// comes back (every edited value is kept).
bool SaveAndReport(Editor& editor);

}  // namespace cs::editor
