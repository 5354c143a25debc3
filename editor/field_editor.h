#pragma once

#include <string>

#include "platform/keyboard.h"

namespace cs::editor {

// Which characters a text field accepts: a set of character classes, one bit each.
struct CharClassMask {
  int bits = -1;  // every class

  constexpr bool Has(CharClassMask classes) const { return (bits & classes.bits) != 0; }
  friend constexpr CharClassMask operator|(CharClassMask a, CharClassMask b) {
    return {a.bits | b.bits};
  }
  friend constexpr bool operator==(CharClassMask, CharClassMask) = default;
};

inline constexpr CharClassMask kClassLetters{1};      // A-Z, a-z
inline constexpr CharClassMask kClassDigits{2};       // 0-9
inline constexpr CharClassMask kClassPunctuation{4};  // every other character 33..126
inline constexpr CharClassMask kClassHigh{16};        // 128..255
inline constexpr CharClassMask kClassBlank{32};       // the blank
inline constexpr CharClassMask kMaskNoDigits = kClassLetters | kClassPunctuation | kClassBlank;
inline constexpr CharClassMask kMaskDigits = kClassDigits;
inline constexpr CharClassMask kMaskAny{-1};

// Whether a typed character (32..126, 128..255) belongs to a class of the mask.
bool CharAllowed(unsigned char ch, CharClassMask mask);

// The one-line field editor as a state machine: the text being edited, the cursor, the Insert
// state and a pending WordStar Ctrl-Q prefix. A key goes in, the state changes.
struct FieldState {
  std::string text;  // the value as edited so far
  int width = 0;     // positions of the field (at least the text's length at the start)
  CharClassMask mask = kMaskAny;
  int cursor = 0;  // 0-based; text.size() is just past the text
  bool insert = false;
  bool ctrl_q = false;  // Ctrl-Q was pressed; S, D or Y completes the command
};

// A field for `value` with room for `max_length` characters; a longer value widens the field
// to its own length so it is shown and edited whole.
FieldState MakeField(std::string value, int max_length, CharClassMask mask, bool insert);

enum class FieldExit { None, Enter, Esc };

// Applies one key. Enter and Esc end the editing (the caller decides what Esc restores);
// every key the field editor has no use for is ignored.
FieldExit PressFieldKey(FieldState& field, Key key);

// What the field shows: the text followed by underscores up to the field's width.
std::string FieldImage(const FieldState& field);

}  // namespace cs::editor
