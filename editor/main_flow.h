#pragma once

#include <string>

#include "editor/editor.h"

namespace cs::editor {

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
