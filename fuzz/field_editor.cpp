// The editor's field editor: any starting value and any keys (characters and extended keys)
// keep the cursor on the field, the text within the field's width and the picture as wide as
// the field; a character the mask refuses is never typed in.
#include "editor/field_editor.h"

#include <cstdint>
#include <string>

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const cs::editor::CharClassMask kMasks[] = {cs::editor::kMaskAny, cs::editor::kMaskDigits,
                                                     cs::editor::kMaskNoDigits,
                                                     cs::editor::kClassHigh};
  const cs::editor::CharClassMask mask = kMasks[data[0] % 4];
  const bool insert = data[1] & 1;
  const int max_length = data[2] % 80;
  const std::size_t value_length = data[3] % 100;
  std::size_t at = 4;
  const std::string value(reinterpret_cast<const char*>(data) + at,
                          std::min(value_length, size - at));
  at += value.size();
  cs::editor::FieldState field = cs::editor::MakeField(value, max_length, mask, insert);
  const int width = field.width;
  FUZZ_CHECK(width >= max_length && width >= static_cast<int>(value.size()));
  // Each key is two bytes: a character (0 for an extended key) and a scan code.
  for (; at + 1 < size; at += 2) {
    const cs::editor::FieldExit exit =
        cs::editor::PressFieldKey(field, cs::Key{data[at], data[at + 1]});
    FUZZ_CHECK(field.width == width);
    FUZZ_CHECK(static_cast<int>(field.text.size()) <= width);
    FUZZ_CHECK(field.cursor >= 0 && field.cursor <= static_cast<int>(field.text.size()));
    FUZZ_CHECK(static_cast<int>(cs::editor::FieldImage(field).size()) == width);
    const unsigned char ch = data[at];
    if ((ch >= 32 && ch != 127) && !cs::editor::CharAllowed(ch, mask))
      FUZZ_CHECK(field.text.find(static_cast<char>(ch)) == std::string::npos ||
                 value.find(static_cast<char>(ch)) != std::string::npos);
    if (exit != cs::editor::FieldExit::None) break;
  }
  return 0;
}
