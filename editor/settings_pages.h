#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "editor/editor.h"
#include "editor/field_editor.h"

namespace cs::editor {

enum class ItemKind {
  Text,        // AskText on the value itself
  YesNo,       // AskYesNo; the choice is written back as " 0" / " 1"
  OneOfThree,  // AskOneOfThree; the choice is written back as " 0" / " 1" / " 2"
  Flags,       // yes/no on AlterFlags, then the flag string when the answer is yes
  Return,      // "Return to Main"
};

// One item of a settings page: everything that differs from item to item is data.
struct SettingItem {
  std::string_view label;
  std::string_view help;
  ItemKind kind;
  std::string_view prompt;
  int max_length = 0;    // text items
  CharClassMask mask{};  // text items
  Setting setting = Setting::SysopName;
  // What the dialog's choice is offset by from the number held: the dialog gets the number
  // plus `offset` and the value becomes the choice minus `offset`.
  int offset = 0;
  std::array<std::string_view, 3> labels{};  // three-way items
  // Flags item: the text dialog that follows a yes.
  std::string_view second_prompt{};
  int second_length = 0;
  CharClassMask second_mask{};
  Setting second_setting = Setting::SysopName;
};

struct SettingsPage {
  std::string_view title;
  std::span<const SettingItem> items;
};

const SettingsPage& SystemPage();
const SettingsPage& ModemPage();
const SettingsPage& DialingPage();

// Runs one item's dialog on the working values.
void RunItem(Editor& editor, const SettingItem& item);

// Shows a settings page until it is left.
void RunSettingsPage(Editor& editor, const SettingsPage& page);

}  // namespace cs::editor
