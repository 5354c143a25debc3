#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/settings.h"
#include "editor/editor.h"
#include "editor/field_editor.h"

namespace cs::editor {

// What a settings item asks, by kind: each kind holds only what its dialogs need.

// AskText on the value itself.
struct TextQuestion {
  std::string_view prompt;
  int max_length = 0;
  CharClassMask mask;
  Setting setting = Setting::SysopName;
};

// AskYesNo on the value read as a number; the choice is written back as " 0" / " 1". The
// dialog gets the number plus `offset` and the value becomes the choice minus `offset`.
struct YesNoQuestion {
  std::string_view prompt;
  Setting setting = Setting::SysopName;
  int offset = 0;
};

// AskOneOfThree on the value read as a number plus 1 (the dialog counts its labels from 1);
// the choice is written back as " 0" / " 1" / " 2".
struct OneOfThreeQuestion {
  std::string_view prompt;
  Setting setting = Setting::SysopName;
  std::array<std::string_view, 3> labels{};
};

// A yes/no question, and the text dialog after a yes (the user flags to alter).
struct YesThenTextQuestion {
  YesNoQuestion yes_no;
  TextQuestion text;
};

// "Return to Main": asks nothing; the page is left.
struct ReturnToMain {};

using ItemQuestion = std::variant<TextQuestion, YesNoQuestion, OneOfThreeQuestion,
                                  YesThenTextQuestion, ReturnToMain>;

// One item of a settings page: everything that differs from item to item is data.
struct SettingItem {
  std::string_view label;
  std::string_view help;
  ItemQuestion question;
};

// Whether the item's dialogs edit `setting`.
bool ItemEdits(const SettingItem& item, Setting setting);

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
