/*
 * Thin wrappers the editor's screens share: every write goes through DirectWrite with fast write
 * off, and WaitKey polls the keyboard until a key arrives.
 */
#include "editor/draw.h"

#include "window/direct_screen.h"

namespace cs::editor {

void Write(Editor& editor, int row, int col, std::string_view text, Attr attr) {
  DirectWrite(editor.machine, row, col, text, attr, /*fast_write=*/false);
}

void SetCursorShape(Editor& editor, CursorShape shape) {
  editor.machine.screen.SetCursorShape(shape.start, shape.end);
}

Key WaitKey(Editor& editor) {
  for (;;) {
    // Checked before each read, so a lost terminal ends the wait with TerminalGone.
    if (editor.machine.keyboard.Gone()) throw TerminalGone();
    if (const auto key = editor.machine.keyboard.ReadKey()) return *key;
  }
}

}  // namespace cs::editor
