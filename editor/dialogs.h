#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace cs::editor {

// The three dialogs that pop up over a settings page. Each saves the whole screen before it
// opens and puts it back when it closes.

// Edits `value` in a field of `max_length` characters of the classes in `mask`. Enter keeps
// the edited text, Esc gives back the value as it was.
void AskText(Editor& editor, std::string_view prompt, std::string& value, int max_length, int mask);

// Yes (1) or No (0). Enter stores the highlighted option in `choice`; Esc leaves it. A choice
// other than 0 or 1 highlights nothing until an arrow is pressed.
void AskYesNo(Editor& editor, std::string_view prompt, int& choice);

// One of three labels (1..3). Enter stores the current value in `choice`; Esc leaves it.
void AskOneOfThree(Editor& editor, std::string_view prompt,
                   const std::array<std::string_view, 3>& labels, int& choice);

// A message box over the current screen (the reason a save failed): the lines in a red window,
// until the sysop presses a key; the screen is put back afterwards.
void ShowMessage(Editor& editor, std::string_view title, const std::vector<std::string>& lines);

}  // namespace cs::editor
