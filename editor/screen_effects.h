#pragma once

#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace cs::editor {

// The banner the backdrop is cut from, and where row r starts in it (1-based).
inline constexpr std::string_view kBanner =
    " Call-Sentinel    Call-Sentinel    Call-Sentinel    Call-Sentinel    Call-Sentinel    "
    "Call-Sentinel  ";
int BackdropStart(int row);

// Fills all 25 rows with the staggered banner, light blue on blue.
void DrawBackdrop(Editor& editor);

// Clears the screen as a curtain: four bands of 20 columns scrolled against each other, one
// line per step, until the screen is blank.
void WipeScreen(Editor& editor);

// Brings a saved whole screen back in 25 steps, the four bands moving against each other.
void RollInScreen(Editor& editor, const std::vector<Cell>& image);

// Clears the whole screen in light grey on black and prints `lines` from its top.
void PlainScreen(Editor& editor, const std::vector<std::string_view>& lines);

}  // namespace cs::editor
