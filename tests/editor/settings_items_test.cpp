/*
 * Tests the editor's settings items. Each table case finds the item that edits a setting and seeds
 * that setting. It queues keys on the rig's keyboard, runs the item, and compares the stored
 * string byte for byte. A check queued with Then reads the dialog from screen row 10. Further
 * tests cover the toll item, the flags item's follow-up string, and the number rule the choice
 * dialogs use.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "config/number_text.h"
#include "editor/settings_pages.h"
#include "tests/editor/editor_rig.h"

namespace cs::editor {
namespace {

using namespace cs::editor::testing;
using S = Setting;

// The item of the settings pages that holds `setting`.
const SettingItem& ItemFor(S setting) {
  // Pages are searched in this order and the first item whose ItemEdits accepts the setting wins;
  // a setting held by no item throws, so the case fails instead of running some other item.
  for (const SettingsPage* page : {&SystemPage(), &ModemPage(), &DialingPage()})
    for (const SettingItem& item : page->items)
      if (ItemEdits(item, setting)) return item;
  throw std::invalid_argument("no item holds the setting");
}

// One settings item: the sysop's keys and what his answer becomes in CS.CFG. Text items get
// "a7! " typed into an emptied field, which shows the field's character class; the field is
// as wide as the item says.
struct ItemCase {
  std::string name;
  S setting;
  std::string start;
  std::vector<Key> keys;
  std::string written;
};

std::ostream& operator<<(std::ostream& os, const ItemCase& c) { return os << c.name; }

// Which of a, 7, ! and space survive shows the field's character class: kNoDigits means digits
// were refused, kDigits that only digits were taken, kAny that all four were.
const std::vector<Key> kTyped = {kCtrlEnd, Char('a'), Char('7'), Char('!'), Char(' '), kEnterKey};
const std::string kNoDigits = "a! ", kDigits = "7", kAny = "a7! ";

ItemCase TextItem(std::string name, S setting, std::string written) {
  // Text items start at "9" so the drawn field has a known first character to check before the
  // keys empty it.
  return {std::move(name), setting, "9", kTyped, std::move(written)};
}

ItemCase ChoiceItem(std::string name, S setting, std::string start, std::vector<Key> keys,
                    std::string written) {
  return {std::move(name), setting, std::move(start), std::move(keys), std::move(written)};
}

class SettingsItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(SettingsItems, ShowTheirDialogAndWriteTheAnswerAsTheDoorReadsIt) {
  const ItemCase& c = GetParam();
  const SettingItem& item = ItemFor(c.setting);
  TempFolder folder;
  EditorRig rig(folder.path());
  rig.editor.settings = Settings::Defaults();
  rig.editor.settings[c.setting] = c.start;
  TextScreen& s = rig.screen();
  // Question kinds without a prompt member give an empty view; find of an empty view returns 0, so
  // the prompt assertion passes for them.
  const std::string_view prompt = std::visit(
      [](const auto& q) -> std::string_view {
        if constexpr (requires { q.prompt; })
          return q.prompt;
        else
          return {};
      },
      item.question);
  const auto* text = std::get_if<TextQuestion>(&item.question);
  rig.keyboard.Then([&] {
    const std::string row = s.RowText(10);
    const auto prompt_at = row.find(prompt);
    ASSERT_NE(prompt_at, std::string::npos) << row;
    if (text) {
      // The field begins two columns past the prompt's end. With max_length 8 the eight cells must
      // read "9_______", and the ninth must not be '_', so the field is exactly as wide as the
      // item says.
      const auto at = prompt_at + prompt.size() + 2;
      const auto width = static_cast<std::size_t>(text->max_length);
      EXPECT_EQ(row.substr(at, width), "9" + std::string(width - 1, '_'));
      EXPECT_NE(row[at + width], '_');
    }
  });
  for (Key k : c.keys) rig.keyboard.Add(k);
  RunItem(rig.editor, item);
  // Choice answers are stored with NumberText, hence the leading space in " 0", " 1" and " 2".
  EXPECT_EQ(rig.editor.settings[c.setting], c.written);
  // Done confirms every queued key was consumed, so no key is left over for a dialog the item did
  // not show.
  EXPECT_TRUE(rig.keyboard.Done());
}

// Besides the Yes/No cases, the table pins Esc behaviour: DialControlUsage at "1" plus Esc still
// writes " 1", and SnowChecking at "0" plus Esc writes " 0", so Esc rewrites the value in number
// form.
const Key Y = kLeft, N = kRight;  // from a value of 0 or 1, the arrows reach Yes and No

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsItems,
    ::testing::Values(
        TextItem("SysopName", S::SysopName, kNoDigits), TextItem("BbsName", S::BbsName, kAny),
        TextItem("SysopSecurity", S::SysopSecurity, kDigits),
        TextItem("DropFilePath", S::DropFilePath, kAny),
        TextItem("UsersBbsPath", S::UsersBbsPath, kAny),
        ChoiceItem("DupeHandlingProceed", S::DupeHandling, "2", {kRight, kEnterKey}, " 0"),
        ChoiceItem("DialControlUsageAbsolute", S::DialControlUsage, "0", {kLeft, kEnterKey}, " 2"),
        ChoiceItem("DialControlUsageEscStillRewrites", S::DialControlUsage, "1", {kRight, kEscKey},
                   " 1"),
        TextItem("PhoneNumCtlPath", S::PhoneNumCtlPath, kAny),
        TextItem("NewUserSecurity", S::NewUserSecurity, kDigits),
        TextItem("WelcomeFile", S::WelcomeFile, kAny),
        ChoiceItem("SnowCheckingEscOnDefault", S::SnowChecking, "0", {kEscKey}, " 0"),
        TextItem("AttemptFailures", S::AttemptFailures, kDigits),
        TextItem("CharacterPacing", S::CharacterPacing, kDigits),
        TextItem("SettlingTime", S::SettlingTime, kDigits),
        ChoiceItem("DialMethodPulse", S::DialMethod, "2", {N, kEnterKey}, " 1"),
        ChoiceItem("DialMethodTone", S::DialMethod, " 1", {Y, kEnterKey}, " 2"),
        ChoiceItem("DialMethodZeroHighlightsNothing", S::DialMethod, "0", {kEnterKey}, " 0"),
        ChoiceItem("HangupMethod", S::HangupMethod, "0", {Y, kEnterKey}, " 1"),
        ChoiceItem("SpeakerMode", S::SpeakerMode, "1", {N, kEnterKey}, " 0"),
        ChoiceItem("LockedPort", S::LockedPort, "0", {Y, kEnterKey}, " 1"),
        TextItem("LockedBaud", S::LockedBaud, kDigits), TextItem("AreaCode", S::AreaCode, kDigits),
        ChoiceItem("PbxDialing", S::PbxDialing, "0", {Y, kEnterKey}, " 1"),
        TextItem("PbxDelay", S::PbxDelay, kDigits), TextItem("PbxCode", S::PbxCode, kAny),
        ChoiceItem("LongDistance", S::LongDistance, "1", {N, kEnterKey}, " 0"),
        TextItem("LdStartHour", S::LdStartHour, kDigits),
        TextItem("LdEndHour", S::LdEndHour, kDigits),
        ChoiceItem("TollCalling", S::TollCalling, "1", {N, kEnterKey}, " 0"),
        TextItem("TollStartHour", S::TollStartHour, kDigits),
        TextItem("TollEndHour", S::TollEndHour, kDigits),
        ChoiceItem("WeekendRelease", S::WeekendRelease, "1", {N, kEnterKey}, " 0"),
        ChoiceItem("XonXoff", S::XonXoff, "0", {Y, kEnterKey}, " 1")),
    [](const auto& param_info) { return param_info.param.name; });

// The toll item asks the long-distance question, and writes only its own setting.
TEST(SettingsItems, TollCallingAsksTheLongDistanceQuestionAndLeavesLongDistanceAlone) {
  TempFolder folder;
  EditorRig rig(folder.path());
  rig.editor.settings = Settings::Defaults();
  rig.keyboard.Then([&] {
    EXPECT_NE(rig.screen().RowText(10).find("Will you make long distance calls?"),
              std::string::npos);
  });
  rig.keyboard.Add({kRight, kEnterKey});
  // The item is taken by position, index 7 of the dialing page, so reordering that page breaks
  // this test. LongDistance must keep the default's bare "1", not " 1", proving it was not
  // rewritten.
  RunItem(rig.editor, DialingPage().items[7]);
  EXPECT_EQ(rig.editor.settings[S::TollCalling], " 0");
  EXPECT_EQ(rig.editor.settings[S::LongDistance], "1");
}

TEST(SettingsItems, FlagsAsksForTheFlagStringAfterAYes) {
  struct Road {
    std::string name, alter;
    std::vector<Key> keys;
    std::string alter_after, flags_after;
  };
  // A yes on AlterFlags leads to a second field for FlagChangeString. Esc there keeps "00". End
  // then 1 and x gives "001", without the x. Ctrl-End then Enter writes an empty string, and a no
  // skips the field.
  const std::vector<Road> roads = {
      {"yes, string kept with Esc", "0", {kLeft, kEnterKey, Char('9'), kEscKey}, " 1", "00"},
      {"yes, string edited",
       "0",
       {kLeft, kEnterKey, kEnd, Char('1'), Char('x'), kEnterKey},
       " 1",
       "001"},
      {"Esc on a yes still asks", "1", {kEscKey, kCtrlEnd, kEnterKey}, " 1", ""},
      {"no leaves the string", "1", {kRight, kEnterKey}, " 0", "00"},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    EditorRig rig(folder.path());
    rig.editor.settings = Settings::Defaults();
    rig.editor.settings[S::AlterFlags] = r.alter;
    for (Key k : r.keys) rig.keyboard.Add(k);
    // Index 9 of the system page is assumed to be the flags item.
    RunItem(rig.editor, SystemPage().items[9]);
    EXPECT_EQ(rig.editor.settings[S::AlterFlags], r.alter_after);
    EXPECT_EQ(rig.editor.settings[S::FlagChangeString], r.flags_after);
    EXPECT_TRUE(rig.keyboard.Done());
  }
}

// The choice dialogs read and write values by the settings file's number rule.
TEST(TextToNumber, ReadsTheNumberAtTheStartRoundedHalfToEven) {
  // Leading blanks are skipped and reading stops at the first character that ends the number.
  // "2.5" rounds half to even to 2, "1e1" reads the exponent as 10, "1e" stays 1, and "99999" is
  // clamped to 32767. Empty, "abc" and "." give 0.
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1},   {" 1", 1},  {"  2x", 2}, {"", 0},   {"abc", 0}, {"-1", -1},       {"0.5", 0},
      {"1.5", 2}, {"2.5", 2}, {"1e1", 10}, {"1e", 1}, {"+3", 3},  {"99999", 32767}, {".", 0}};
  for (const auto& [text, number] : cases) EXPECT_EQ(TextToNumber(text), number) << text;
  // NumberText puts a space before a non-negative number and a sign before a negative one: 2 gives
  // " 2" and -1 gives "-1".
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(2), " 2");
  EXPECT_EQ(NumberText(-1), "-1");
}

}  // namespace
}  // namespace cs::editor
