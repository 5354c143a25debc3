#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "editor/field_editor.h"

namespace cs::editor {

// The three dialogs that pop up over a settings page. Each saves the whole screen before it
// opens and puts it back when it closes.

// Each dialog hands back the sysop's answer when he ends it with Enter and nothing when he
// leaves it with Esc.

// Edits `value` in a field of `max_length` characters of the classes in `mask`: the edited
// text on Enter.
std::optional<std::string> AskText(Editor& editor, std::string_view prompt, std::string_view value,
                                   int max_length, CharClassMask mask);

// Yes (1) or No (0), starting from `choice`: the highlighted option on Enter. A choice other
// than 0 or 1 highlights nothing until an arrow is pressed (Enter then gives it back).
std::optional<int> AskYesNo(Editor& editor, std::string_view prompt, int choice);

// One of three labels (1..3), starting from `choice`: the current value on Enter.
std::optional<int> AskOneOfThree(Editor& editor, std::string_view prompt,
                                 const std::array<std::string_view, 3>& labels, int choice);

// A message box over the current screen (the reason a save failed): the lines in a red window,
// until the sysop presses a key; the screen is put back afterwards.
void ShowMessage(Editor& editor, std::string_view title, const std::vector<std::string>& lines);

}  // namespace cs::editor
