#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/settings_pages.h"
#include "tests/editor/editor_rig.h"

namespace cs::editor {
namespace {

using namespace cs::editor::testing;
using S = Setting;

enum class Page { System, Modem, Dialing };

const SettingsPage& PageOf(Page p) {
  return p == Page::System ? SystemPage() : p == Page::Modem ? ModemPage() : DialingPage();
}

// One settings item: what it shows and what the sysop's answer becomes in CS.CFG. Text items
// get "a7! " typed into an emptied field, which shows the field's width and character class.
struct ItemCase {
  std::string name;
  Page page;
  int index;
  std::string label;
  std::string prompt;
  S setting;
  std::string start;
  std::vector<Key> keys;
  std::string written;
  int width = 0;  // text items: the field's positions
};

std::ostream& operator<<(std::ostream& os, const ItemCase& c) { return os << c.name; }

const std::vector<Key> kTyped = {kCtrlEnd, Char('a'), Char('7'), Char('!'), Char(' '), kEnterKey};
const std::string kNoDigits = "a! ", kDigits = "7", kAny = "a7! ";

ItemCase TextItem(std::string name, Page page, int index, std::string label, std::string prompt,
                  S setting, int width, std::string written) {
  return {name, page, index, label, prompt, setting, "9", kTyped, written, width};
}

ItemCase ChoiceItem(std::string name, Page page, int index, std::string label, std::string prompt,
                    S setting, std::string start, std::vector<Key> keys, std::string written) {
  return {name, page, index, label, prompt, setting, start, keys, written};
}

class SettingsItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(SettingsItems, ShowTheirDialogAndWriteTheAnswerAsTheDoorReadsIt) {
  const ItemCase& c = GetParam();
  const SettingItem& item = PageOf(c.page).items[static_cast<std::size_t>(c.index - 1)];
  EXPECT_EQ(item.label, c.label);
  TempFolder folder;
  EditorRig rig(folder.path());
  rig.editor.settings = Settings::Defaults();
  rig.editor.settings[c.setting] = c.start;
  TextScreen& s = rig.screen();
  rig.keyboard.Then([&] {
    EXPECT_NE(s.RowText(10).find(c.prompt), std::string::npos) << s.RowText(10);
    if (c.width > 0) {
      const std::string row = s.RowText(10);
      const auto at = row.find(c.prompt) + c.prompt.size() + 2;
      EXPECT_EQ(row.substr(at, static_cast<std::size_t>(c.width)),
                "9" + std::string(static_cast<std::size_t>(c.width - 1), '_'));
      EXPECT_NE(row[at + static_cast<std::size_t>(c.width)], '_');
    }
  });
  for (Key k : c.keys) rig.keyboard.Add(k);
  RunItem(rig.editor, item);
  EXPECT_EQ(rig.editor.settings[c.setting], c.written);
  EXPECT_TRUE(rig.keyboard.Done());
}

const Key Y = kLeft, N = kRight;  // from a value of 0 or 1, the arrows reach Yes and No

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsItems,
    ::testing::Values(
        TextItem("SysopName", Page::System, 1, "Your Name", "Enter Your Name:", S::SysopName, 35,
                 kNoDigits),
        TextItem("BbsName", Page::System, 2, "The BBS' Name", "Enter Your BBS' Name:", S::BbsName,
                 35, kAny),
        TextItem("SysopSecurity", Page::System, 3, "SysOp Security",
                 "SysOp security level is:", S::SysopSecurity, 5, kDigits),
        TextItem("DropFilePath", Page::System, 4, "Drop-file Path ",
                 "Path to DORINFO1.DEF:", S::DropFilePath, 40, kAny),
        TextItem("UsersBbsPath", Page::System, 5, "USERS.BBS Path",
                 "Path to USERS.BBS:", S::UsersBbsPath, 40, kAny),
        ChoiceItem("DupeHandlingProceed", Page::System, 6, "Dupe Handling",
                   "How to handle duplicate phone numbers?", S::DupeHandling, "2",
                   {kRight, kEnterKey}, " 0"),
        ChoiceItem("DialControlUsageAbsolute", Page::System, 7, "CSPHONE.CTL Usage",
                   "Do you wish to use CSPHONE.CTL?", S::DialControlUsage, "0", {kLeft, kEnterKey},
                   " 2"),
        ChoiceItem("DialControlUsageEscStillRewrites", Page::System, 7, "CSPHONE.CTL Usage",
                   "Do you wish to use CSPHONE.CTL?", S::DialControlUsage, "1", {kRight, kEscKey},
                   " 1"),
        TextItem("PhoneNumCtlPath", Page::System, 8, "PHONENUM.CTL Path",
                 "Path to PHONENUM.CTL:", S::PhoneNumCtlPath, 40, kAny),
        TextItem("NewUserSecurity", Page::System, 9, "New User Security",
                 "New user security level will be:", S::NewUserSecurity, 4, kDigits),
        TextItem("WelcomeFile", Page::System, 11, "Welcome File",
                 "Path to welcome file:", S::WelcomeFile, 40, kAny),
        ChoiceItem("SnowCheckingEscOnDefault", Page::System, 12, "Snow Checking",
                   "Do you wish to enable snow checking?", S::SnowChecking, "0", {kEscKey}, " 0"),
        TextItem("AttemptFailures", Page::Modem, 1, "Attempt failures",
                 "Number of attempts CS will make:", S::AttemptFailures, 2, kDigits),
        TextItem("CharacterPacing", Page::Modem, 2, "Character pacing",
                 "Character pacing between commands to modem:", S::CharacterPacing, 4, kDigits),
        TextItem("SettlingTime", Page::Modem, 3, "Settling time",
                 "Seconds to wait following initialization:", S::SettlingTime, 2, kDigits),
        ChoiceItem("DialMethodPulse", Page::Modem, 4, "ATDT\\P", "Use TONE dialing?", S::DialMethod,
                   "2", {N, kEnterKey}, " 1"),
        ChoiceItem("DialMethodTone", Page::Modem, 4, "ATDT\\P", "Use TONE dialing?", S::DialMethod,
                   " 1", {Y, kEnterKey}, " 2"),
        ChoiceItem("DialMethodZeroHighlightsNothing", Page::Modem, 4, "ATDT\\P",
                   "Use TONE dialing?", S::DialMethod, "0", {kEnterKey}, " 0"),
        ChoiceItem("HangupMethod", Page::Modem, 5, "Hanging-up", "Use escape codes to hang-up?",
                   S::HangupMethod, "0", {Y, kEnterKey}, " 1"),
        ChoiceItem("SpeakerMode", Page::Modem, 6, "Speaker", "Speak ON until connect?",
                   S::SpeakerMode, "1", {N, kEnterKey}, " 0"),
        ChoiceItem("LockedPort", Page::Modem, 7, "Locked",
                   "Are you running with a locked comm port?", S::LockedPort, "0", {Y, kEnterKey},
                   " 1"),
        TextItem("LockedBaud", Page::Modem, 8, "Locked Baud",
                 "If locked, what is your locked baud rate:", S::LockedBaud, 5, kDigits),
        TextItem("AreaCode", Page::Dialing, 1, "Area Code", "Your area code:", S::AreaCode, 3,
                 kDigits),
        ChoiceItem("PbxDialing", Page::Dialing, 2, "PBX Dialing", "Use PBX dialing?", S::PbxDialing,
                   "0", {Y, kEnterKey}, " 1"),
        TextItem("PbxDelay", Page::Dialing, 3, "PBX Delay", "PBX dialing wait time:", S::PbxDelay,
                 2, kDigits),
        TextItem("PbxCode", Page::Dialing, 4, "PBX code", "PBX dialing string:", S::PbxCode, 22,
                 kAny),
        ChoiceItem("LongDistance", Page::Dialing, 5, "Long Distance",
                   "Will you make long distance calls?", S::LongDistance, "1", {N, kEnterKey},
                   " 0"),
        TextItem("LdStartHour", Page::Dialing, 6, "LD start time",
                 "Hour (military) LD dialing will start:", S::LdStartHour, 2, kDigits),
        TextItem("LdEndHour", Page::Dialing, 7, "LD end time",
                 "Hour (military) LD dialing will end (25 for midnight):", S::LdEndHour, 2,
                 kDigits),
        ChoiceItem("TollCallingAsksTheLongDistanceQuestion", Page::Dialing, 8, "Toll Calling",
                   "Will you make long distance calls?", S::TollCalling, "1", {N, kEnterKey}, " 0"),
        TextItem("TollStartHour", Page::Dialing, 9, "Toll start time",
                 "Hour (military) toll dialing will start:", S::TollStartHour, 2, kDigits),
        TextItem("TollEndHour", Page::Dialing, 10, "Toll end time",
                 "Hour (military) toll dialing will end (25 for midnight):", S::TollEndHour, 2,
                 kDigits),
        ChoiceItem("WeekendRelease", Page::Dialing, 11, "Weekend Release",
                   "Do you wish to unlock dialing restraints on weekends?", S::WeekendRelease, "1",
                   {N, kEnterKey}, " 0"),
        ChoiceItem("XonXoff", Page::Dialing, 12, "XON/XOFF",
                   "Do you wish to use XON/XOFF flow control?", S::XonXoff, "0", {Y, kEnterKey},
                   " 1")),
    [](const auto& param_info) { return param_info.param.name; });

TEST(SettingsItems, TollCallingLeavesLongDistanceAlone) {
  TempFolder folder;
  EditorRig rig(folder.path());
  rig.editor.settings = Settings::Defaults();
  rig.keyboard.Add({kRight, kEnterKey});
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
    RunItem(rig.editor, SystemPage().items[9]);
    EXPECT_EQ(rig.editor.settings[S::AlterFlags], r.alter_after);
    EXPECT_EQ(rig.editor.settings[S::FlagChangeString], r.flags_after);
    EXPECT_TRUE(rig.keyboard.Done());
  }
}

TEST(ValueAsChoice, ReadsTheNumberAtTheStartRoundedHalfToEven) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1},   {" 1", 1},  {"  2x", 2}, {"", 0},   {"abc", 0}, {"-1", -1},       {"0.5", 0},
      {"1.5", 2}, {"2.5", 2}, {"1e1", 10}, {"1e", 1}, {"+3", 3},  {"99999", 32767}, {".", 0}};
  for (const auto& [text, number] : cases) EXPECT_EQ(ValueAsChoice(text), number) << text;
  EXPECT_EQ(ChoiceAsValue(0), " 0");
  EXPECT_EQ(ChoiceAsValue(2), " 2");
  EXPECT_EQ(ChoiceAsValue(-1), "-1");
}

}  // namespace
}  // namespace cs::editor
