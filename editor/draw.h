#pragma once

#include <cstdint>
#include <string_view>

#include "editor/editor.h"
#include "window/window.h"

namespace cs::editor {

// The colours the editor writes in.
inline constexpr Attr kAttrGrey{Colour::LightGrey, Colour::Black};
inline constexpr Attr kAttrBackdrop{Colour::LightBlue, Colour::Blue};
inline constexpr Attr kAttrLabel{Colour::White, Colour::Red};
inline constexpr Attr kAttrHighlight{Colour::Red, Colour::LightGrey};
inline constexpr Attr kAttrHelpText{Colour::White, Colour::Magenta};
inline constexpr Attr kAttrPromptText{Colour::Black, Colour::Green};
inline constexpr Attr kAttrChoiceText{Colour::Black, Colour::Cyan};
inline constexpr Attr kAttrSelected{Colour::White, Colour::Black};
inline constexpr Attr kAttrMessageText{Colour::White, Colour::Red};

// The editor's windows: yellow frames with a dark shadow at the lower left and the title in
// bright white (yellow on the help line). The pages and dialogs grow from their centre.
inline constexpr int kPageExplode = 1300;
inline constexpr int kDialogExplode = 500;

constexpr WindowLook EditorLook(BorderStyle border, Colour back, Colour title, Opening opening) {
  return {.Border = border,
          .Frame = {Colour::Yellow, back},
          .Shadow = {.style = ShadowStyle::DarkLowerLeft},
          .TitleColour = Attr{title, back},
          .ExplodeDelay = opening};
}

inline constexpr WindowLook kMenuLook =
    EditorLook(BorderStyle::DoubleTopBottom, Colour::Red, Colour::White, Exploding(kPageExplode));
inline constexpr WindowLook kHelpLook =
    EditorLook(BorderStyle::Single, Colour::Magenta, Colour::Yellow, kOpenAtOnce);
inline constexpr WindowLook kInputLook =
    EditorLook(BorderStyle::Single, Colour::Green, Colour::White, Exploding(kDialogExplode));
inline constexpr WindowLook kChoiceLook =
    EditorLook(BorderStyle::Single, Colour::Cyan, Colour::White, Exploding(kDialogExplode));
inline constexpr WindowLook kMessageLook =
    EditorLook(BorderStyle::Double, Colour::Red, Colour::White, Exploding(kDialogExplode));

// Where the editor's windows stand: pages, dialogs and message boxes are centred across the
// screen and around this row, clear of the help box near the bottom.
inline constexpr int kMiddleRow = 10;

// The first column of an interior `width` columns wide centred across the screen: for any
// window that fits, (kScreenCols - width) / 2 + 1. (The 4 is added inside the halving so that a
// text dialog a long value makes wider than the screen stands where it always has.)
constexpr int CentredLeft(int width) { return (kScreenCols + 4 - width) / 2 - 1; }

// The top row of an interior `rows` high centred around the middle row.
constexpr int CentredTop(int rows) { return kMiddleRow - rows / 2; }

// Cursor shapes, as the first and last scan lines the cursor covers.
struct CursorShape {
  int start, end;
};
inline constexpr CursorShape kUnderlineCursor{6, 7};  // the command line's
inline constexpr CursorShape kBlockCursor{0, 7};      // a field inserting
inline constexpr CursorShape kHalfBlockCursor{4, 7};  // a field overwriting

void SetCursorShape(Editor& editor, CursorShape shape);

// Writes text into the screen, waiting for the display's retrace as every editor write does.
void Write(Editor& editor, int row, int col, std::string_view text, Attr attr);

}  // namespace cs::editor
