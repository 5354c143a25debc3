#include "editor/dialogs.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "editor/draw.h"
#include "editor/field_editor.h"
#include "window/window.h"

namespace cs::editor {

namespace {

constexpr int kDialogRow = kMiddleRow;
// A message box at its widest: the screen less its frame and a free column either side.
constexpr int kWidestMessage = kScreenCols - 4;

int Len(std::string_view s) { return static_cast<int>(s.size()); }

// Saves the whole screen for the life of a dialog and puts it back (cursor included) at the
// end, however the dialog ends.
class ScreenKeeper {
 public:
  explicit ScreenKeeper(TextScreen& screen)
      : screen_(screen),
        image_(screen.SaveAll()),
        row_(screen.CursorRow()),
        col_(screen.CursorCol()),
        visible_(screen.CursorVisible()),
        start_(screen.CursorShapeStart()),
        end_(screen.CursorShapeEnd()) {}
  ~ScreenKeeper() {
    screen_.RestoreAll(image_);
    screen_.SetCursor(row_, col_);
    screen_.SetCursorShape(start_, end_);
    screen_.SetCursorVisible(visible_);
  }
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  TextScreen& screen_;
  std::vector<Cell> image_;
  int row_, col_;
  bool visible_;
  int start_, end_;
};

WindowDescription DialogWindow(const Rect& interior, const WindowLook& look,
                               std::string_view title) {
  return {.Interior = interior, .Look = look, .Title = title, .VideoPage = 0, .FastWrite = false};
}

// How `ChooseWithArrows` asks for an option to be drawn.
enum class Shown { Plain, Highlighted };

// The values a choice dialog's arrows move among.
struct Options {
  int first, last;
};

// Moves the highlight among the options with Left and Right (wrapping round), starting on
// `choice`: the value shown when Enter is pressed, nothing for Esc. `show` draws a value
// highlighted or plain.
std::optional<int> ChooseWithArrows(Editor& editor, Options options, int choice,
                                    const std::function<void(int, Shown)>& show) {
  const auto [first, last] = options;
  int current = choice;
  show(current, Shown::Highlighted);
  for (;;) {
    const Key key = WaitKey(editor);
    if (key.extended() && (key.scan == kScanLeft || key.scan == kScanRight)) {
      show(current, Shown::Plain);
      current += key.scan == kScanLeft ? -1 : 1;
      if (current < first) current = last;
      if (current > last) current = first;
      show(current, Shown::Highlighted);
    } else if (!key.extended() && key.ch == kEnter) {
      return current;
    } else if (!key.extended() && key.ch == kEsc) {
      return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::string> AskText(Editor& editor, std::string_view prompt, std::string_view value,
                                   int max_length, CharClassMask mask) {
  TextScreen& screen = editor.machine.screen;
  ScreenKeeper keep(screen);
  FieldState field = MakeField(std::string(value), max_length, mask, editor.Insert);
  // Two blanks, the prompt, two blanks, the field, two blanks. The window is as wide as the
  // field: a value longer than its limit shows whole.
  const int p = Len(prompt);
  const int left = CentredLeft(2 + p + 2 + field.width + 2);
  const int right = left + p + field.width + 5;
  MakeWindow(editor.machine,
             DialogWindow({kDialogRow, left, kDialogRow, right}, kInputLook, " Input Needed "));
  Write(editor, kDialogRow, left + 2, prompt, kAttrPromptText);
  const int field_col = left + p + 4;

  FieldExit exit = FieldExit::None;
  while (exit == FieldExit::None) {
    Write(editor, kDialogRow, field_col, FieldImage(field), kAttrSelected);
    SetCursorShape(editor, field.insert ? kBlockCursor : kHalfBlockCursor);
    screen.SetCursor(kDialogRow, field_col + field.cursor);
    screen.SetCursorVisible(true);
    exit = PressFieldKey(field, WaitKey(editor));
    editor.Insert = field.insert;
  }
  if (exit == FieldExit::Esc) return std::nullopt;
  return field.text;
}

std::optional<int> AskYesNo(Editor& editor, std::string_view prompt, int choice) {
  ScreenKeeper keep(editor.machine.screen);
  // The prompt and its options centred across the screen, with a blank before them and four
  // after in the window.
  const std::string line = std::string(prompt) + "  Yes   No";
  const int left = CentredLeft(Len(line)) - 1;
  const int right = left + Len(line) + 4;
  MakeWindow(editor.machine,
             DialogWindow({kDialogRow, left, kDialogRow, right}, kChoiceLook, " Please Select "));
  const int line_col = left + 1;
  Write(editor, kDialogRow, line_col, line, kAttrChoiceText);
  const int yes_col = line_col + Len(prompt) + 2;  // after the prompt and two blanks
  const int no_col = yes_col + 6;                  // after "Yes" and three blanks

  // Each option with the blanks beside it, from the column before its word: normal and
  // highlighted.
  auto show = [&](int option, Shown shown) {
    const bool highlighted = shown == Shown::Highlighted;
    if (option == 1)
      Write(editor, kDialogRow, yes_col - 1, highlighted ? " YES " : " Yes ",
            highlighted ? kAttrSelected : kAttrChoiceText);
    else if (option == 0)
      Write(editor, kDialogRow, no_col - 1, highlighted ? " NO " : " No ",
            highlighted ? kAttrSelected : kAttrChoiceText);
  };
  return ChooseWithArrows(editor, {.first = 0, .last = 1}, choice, show);
}

std::optional<int> AskOneOfThree(Editor& editor, std::string_view prompt,
                                 const std::array<std::string_view, 3>& labels, int choice) {
  ScreenKeeper keep(editor.machine.screen);
  // The choices line: the labels with three blanks between them.
  std::string line;
  std::array<int, 3> label_at{};  // where each label starts in the line, from 0
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) line += "   ";
    label_at[i] = Len(line);
    line += labels[i];
  }
  const int ld = Len(line);
  const int p = Len(prompt);
  const int left = CentredLeft(2 + ld + 2);  // the choices with two blanks either side
  const int right = left + ld + 3;
  const int line_col = left + 2;
  MakeWindow(editor.machine, DialogWindow({kDialogRow, left, kDialogRow + 1, right}, kChoiceLook,
                                          " Input Desired "));
  // A prompt as long as the choices starts with them instead of before the window.
  Write(editor, kDialogRow, left + std::max((ld + 3 - p) / 2, 1), prompt, kAttrChoiceText);
  Write(editor, kDialogRow + 1, line_col, line, kAttrChoiceText);

  // The label a value stands on: 2 and 3 their own, every other value the first.
  auto label_of = [](int value) { return value == 2 || value == 3 ? value : 1; };
  // A label with a blank either side, from the column before it: normal or highlighted.
  auto show = [&](int value, Shown shown) {
    const auto i = static_cast<std::size_t>(label_of(value) - 1);
    Write(editor, kDialogRow + 1, line_col + label_at[i] - 1, " " + std::string(labels[i]) + " ",
          shown == Shown::Highlighted ? kAttrSelected : kAttrChoiceText);
  };
  return ChooseWithArrows(editor, {.first = 1, .last = 3}, choice, show);
}

void ShowMessage(Editor& editor, std::string_view title, const std::vector<std::string>& lines) {
  ScreenKeeper keep(editor.machine.screen);
  // Wide enough for the title to show (the frame sets it in only with room to spare) and for
  // each line with a blank either side.
  int width = Len(title) + 4;
  for (const auto& l : lines) width = std::max(width, 1 + Len(l) + 1);
  width = std::min(width, kWidestMessage);
  const int n = static_cast<int>(lines.size());
  const int top = CentredTop(n);
  const int left = CentredLeft(width);
  MakeWindow(editor.machine,
             DialogWindow({top, left, top + n - 1, left + width - 1}, kMessageLook, title));
  for (int i = 0; i < n; ++i)
    Write(editor, top + i, left + 1,
          std::string_view(lines[static_cast<std::size_t>(i)])
              .substr(0, static_cast<std::size_t>(width - 2)),
          kAttrMessageText);
  WaitKey(editor);
}

}  // namespace cs::editor
