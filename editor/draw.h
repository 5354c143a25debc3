#pragma once

#include <cstdint>
#include <string_view>

#include "editor/editor.h"

namespace cs::editor {

// Attributes the editor draws in (background * 16 + foreground).
inline constexpr std::uint8_t kAttrGrey = 0x07;         // light grey on black
inline constexpr std::uint8_t kAttrBackdrop = 0x19;     // light blue on blue
inline constexpr std::uint8_t kAttrLabel = 0x4F;        // bright white on red
inline constexpr std::uint8_t kAttrHighlight = 0x74;    // red on light grey
inline constexpr std::uint8_t kAttrHelpText = 0x5F;     // bright white on magenta
inline constexpr std::uint8_t kAttrPromptText = 0x20;   // black on green
inline constexpr std::uint8_t kAttrChoiceText = 0x30;   // black on cyan
inline constexpr std::uint8_t kAttrSelected = 0x0F;     // bright white on black
inline constexpr std::uint8_t kAttrMessageText = 0x4F;  // bright white on red

// Writes text into the screen, waiting for the display's retrace as every editor write does.
void Write(Editor& editor, int row, int col, std::string_view text, std::uint8_t attr);

}  // namespace cs::editor
