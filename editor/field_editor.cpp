/*
 * Implements the one-line field editor: PressFieldKey takes one key at a time and changes the
 * FieldState, covering cursor keys, WordStar control keys and typed characters, while FieldImage
 * renders the text padded with underscores. A Ctrl-Q only sets a flag, so the next key goes to
 * QuickCommand first; if that key is not S, D or Y, it is then handled as an ordinary key. The
 * cursor runs from 0 to the text's length, and typing stops at the field's width.
 */
#include "editor/field_editor.h"

#include <algorithm>

namespace cs::editor {

namespace {

constexpr int kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kCtrlG = 7, kCtrlQ = 17, kCtrlS = 19, kCtrlV = 22,
              kCtrlY = 25, kDelChar = 127;

int Len(const FieldState& f) { return static_cast<int>(f.text.size()); }

bool Blank(const FieldState& f, int i) { return f.text[static_cast<std::size_t>(i)] == ' '; }

void WordLeft(FieldState& f) {
  // Clamped to the text's length so that i - 1 stays inside the text. Blanks before the cursor are
  // skipped first, then the word, leaving the cursor on the word's first letter: "ab cd" with the
  // cursor at 5 goes to 3.
  int i = std::min(f.cursor, Len(f));
  while (i > 0 && Blank(f, i - 1)) --i;
  while (i > 0 && !Blank(f, i - 1)) --i;
  f.cursor = i;
}

void WordRight(FieldState& f) {
  // Skips the rest of the current word, then the blanks after it, landing on the next word's start
  // or at the text's end: "ab cd" from 0 goes to 3.
  int i = f.cursor;
  while (i < Len(f) && !Blank(f, i)) ++i;
  while (i < Len(f) && Blank(f, i)) ++i;
  f.cursor = i;
}

void DeleteAt(FieldState& f, int i) {
  if (i >= 0 && i < Len(f)) f.text.erase(static_cast<std::size_t>(i), 1);
}

void TypeChar(FieldState& f, unsigned char ch) {
  // A character outside the mask, or a cursor already at the field's width, is dropped.
  if (!CharAllowed(ch, f.mask) || f.cursor >= f.width) return;
  const auto at = static_cast<std::size_t>(f.cursor);
  if (f.insert) {
    // In insert mode a full field refuses the character rather than pushing one out at the end.
    if (Len(f) >= f.width) return;
    f.text.insert(at, 1, static_cast<char>(ch));
  } else if (f.cursor < Len(f)) {
    f.text[at] = static_cast<char>(ch);
  } else {
    // With the cursor just past the text, overwrite mode appends.
    f.text.push_back(static_cast<char>(ch));
  }
  ++f.cursor;
}

// The second key of a Ctrl-Q command: S, D or Y as letters or as control keys.
bool QuickCommand(FieldState& f, Key key) {
  if (key.extended()) return false;
  const int c = key.ch;
  if (c == 's' || c == 'S' || c == kCtrlS) {
    f.cursor = 0;
  } else if (c == 'd' || c == 'D' || c == kCtrlD) {
    f.cursor = Len(f);
  } else if (c == 'y' || c == 'Y' || c == kCtrlY) {
    // Ctrl-Q Y cuts the text at the cursor, keeping what lies before it.
    f.text.resize(static_cast<std::size_t>(std::min(f.cursor, Len(f))));
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool CharAllowed(unsigned char ch, CharClassMask mask) {
  if (ch == ' ') return mask.Has(kClassBlank);
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return mask.Has(kClassLetters);
  if (ch >= '0' && ch <= '9') return mask.Has(kClassDigits);
  if (ch >= 33 && ch <= 126) return mask.Has(kClassPunctuation);
  if (ch >= 128) return mask.Has(kClassHigh);
  return false;
}

FieldState MakeField(std::string value, int max_length, CharClassMask mask, bool insert) {
  FieldState f;
  f.width = std::max(max_length, static_cast<int>(value.size()));
  f.text = std::move(value);
  f.mask = mask;
  f.insert = insert;
  return f;
}

FieldExit PressFieldKey(FieldState& f, Key key) {
  if (f.ctrl_q) {
    f.ctrl_q = false;
    // Only a completed command is consumed here.
    if (QuickCommand(f, key)) return FieldExit::None;
    // Any other key drops the prefix and counts as itself.
  }
  if (key.extended()) {
    switch (key.scan) {
      case kScanLeft:
        if (f.cursor > 0) --f.cursor;
        break;
      case kScanRight:
        if (f.cursor < Len(f)) ++f.cursor;
        break;
      case kScanHome:
        f.cursor = 0;
        break;
      case kScanEnd:
        f.cursor = Len(f);
        break;
      case kScanCtrlLeft:
        WordLeft(f);
        break;
      case kScanCtrlRight:
        WordRight(f);
        break;
      case kScanDelete:
        DeleteAt(f, f.cursor);
        break;
      case kScanCtrlEnd:
        // Ctrl-End cuts the text at the cursor, like Ctrl-Q Y.
        f.text.resize(static_cast<std::size_t>(std::min(f.cursor, Len(f))));
        break;
      case kScanInsert:
        f.insert = !f.insert;
        break;
      default:
        break;
    }
    return FieldExit::None;
  }
  switch (key.ch) {
    case kEnter:
      return FieldExit::Enter;
    case kEsc:
      return FieldExit::Esc;
    case kCtrlS:
      if (f.cursor > 0) --f.cursor;
      break;
    case kCtrlD:
      if (f.cursor < Len(f)) ++f.cursor;
      break;
    case kCtrlA:
      WordLeft(f);
      break;
    case kCtrlF:
      WordRight(f);
      break;
    case kBackspace:
    case kDelChar:
      // Moves left, then deletes the character the cursor now stands on; at position 0 nothing
      // happens.
      if (f.cursor > 0 && f.cursor <= Len(f)) {
        --f.cursor;
        DeleteAt(f, f.cursor);
      }
      break;
    case kCtrlG:
      DeleteAt(f, f.cursor);
      break;
    case kCtrlV:
      f.insert = !f.insert;
      break;
    case kCtrlQ:
      f.ctrl_q = true;
      break;
    default:
      // Control characters below 32 that no case above handles are ignored.
      if (key.ch >= 32 && key.ch <= 255 && key.ch != kDelChar)
        TypeChar(f, static_cast<unsigned char>(key.ch));
      break;
  }
  return FieldExit::None;
}

std::string FieldImage(const FieldState& f) {
  std::string image = f.text;
  // Pads to the width so the field's full extent shows; a text as long as the width gets no
  // underscores.
  if (Len(f) < f.width) image.append(static_cast<std::size_t>(f.width - Len(f)), '_');
  return image;
}

}  // namespace cs::editor
