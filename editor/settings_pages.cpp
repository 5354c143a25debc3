#include "editor/settings_pages.h"

#include <vector>

#include "config/number_text.h"
#include "editor/dialogs.h"
#include "editor/field_editor.h"
#include "editor/menu_page.h"

namespace cs::editor {

namespace {

using S = Setting;
constexpr std::string_view kReturnHelp = "Exit this menu and return to the Main Menu.";

SettingItem Text(std::string_view label, std::string_view help, std::string_view prompt, int length,
                 CharClassMask mask, Setting setting) {
  return {.label = label,
          .help = help,
          .kind = ItemKind::Text,
          .prompt = prompt,
          .max_length = length,
          .mask = mask,
          .setting = setting};
}

SettingItem YesNo(std::string_view label, std::string_view help, std::string_view prompt,
                  Setting setting, int offset = 0) {
  return {.label = label,
          .help = help,
          .kind = ItemKind::YesNo,
          .prompt = prompt,
          .setting = setting,
          .offset = offset};
}

SettingItem OneOfThree(std::string_view label, std::string_view help, std::string_view prompt,
                       Setting setting, std::array<std::string_view, 3> labels) {
  return {.label = label,
          .help = help,
          .kind = ItemKind::OneOfThree,
          .prompt = prompt,
          .setting = setting,
          .offset = 1,
          .labels = labels};
}

SettingItem Return() {
  return {.label = "Return to Main", .help = kReturnHelp, .kind = ItemKind::Return, .prompt = {}};
}

const std::vector<SettingItem> kSystemItems = {
    Text("Your Name", "Your noble name, Oh Sysop.", "Enter Your Name:", 35, kMaskNoDigits,
         S::SysopName),
    Text("The BBS' Name", "The name of your Remote Access BBS.", "Enter Your BBS' Name:", 35,
         kMaskAny, S::BbsName),
    Text("SysOp Security", "The security level which denotes a Sysop.",
         "SysOp security level is:", 5, kMaskDigits, S::SysopSecurity),
    Text("Drop-file Path ", "Complete path to DORINFO1.DEF.", "Path to DORINFO1.DEF:", 40, kMaskAny,
         S::DropFilePath),
    Text("USERS.BBS Path", "Complete path to USERS.BBS.", "Path to USERS.BBS:", 40, kMaskAny,
         S::UsersBbsPath),
    OneOfThree("Dupe Handling",
               "How to handle users with phone numbers that duplicate other users.",
               "How to handle duplicate phone numbers?", S::DupeHandling,
               {"Proceed", "Alternate Validation", "One User/Number"}),
    OneOfThree("CSPHONE.CTL Usage", "If/how to use CSPHONE.CTL with your system. (Optional)",
               "Do you wish to use CSPHONE.CTL?", S::DialControlUsage,
               {"-No-", "Partial Control", "Absolute Control"}),
    Text("PHONENUM.CTL Path", "Complete path to RA's PHONENUM.CTL. (Optional)",
         "Path to PHONENUM.CTL:", 40, kMaskAny, S::PhoneNumCtlPath),
    Text("New User Security", "The security level a user should have after being validated.",
         "New user security level will be:", 4, kMaskDigits, S::NewUserSecurity),
    {.label = "Flags",
     .help = "If/which user flags to alter. (Optional)",
     .kind = ItemKind::Flags,
     .prompt = "Do you wish to alter the user's flags?",
     .setting = S::AlterFlags,
     .second_prompt = "Flag Change string is:",
     .second_length = 32,
     .second_mask = kMaskDigits,
     .second_setting = S::FlagChangeString},
    Text("Welcome File", "The path and file name to your welcome file.",
         "Path to welcome file:", 40, kMaskAny, S::WelcomeFile),
    YesNo("Snow Checking", "Older CGA cards my require slower displays to prevent 'snow.'",
          "Do you wish to enable snow checking?", S::SnowChecking),
    Return(),
};

const std::vector<SettingItem> kModemItems = {
    Text("Attempt failures", "The number of times CS will attempt to call the user.",
         "Number of attempts CS will make:", 2, kMaskDigits, S::AttemptFailures),
    Text("Character pacing", "The number of 2200th of second between command characters.",
         "Character pacing between commands to modem:", 4, kMaskDigits, S::CharacterPacing),
    Text("Settling time", "The number of seconds to wait after CS initializes the modem.",
         "Seconds to wait following initialization:", 2, kMaskDigits, S::SettlingTime),
    // Yes is tone dialing (2), No pulse (1).
    YesNo("ATDT\\P", "Use TONE or PULSE dialing?", "Use TONE dialing?", S::DialMethod, -1),
    YesNo("Hanging-up", "Do you wish to use DTR or +++ATH0 to hang-up?",
          "Use escape codes to hang-up?", S::HangupMethod),
    YesNo("Speaker", "Do you want the speaker to be always off or on until a connect?",
          "Speak ON until connect?", S::SpeakerMode),
    YesNo("Locked", "Is your BBS running at a locked baud rate?",
          "Are you running with a locked comm port?", S::LockedPort),
    Text("Locked Baud", "If locked, what is your baud rate?",
         "If locked, what is your locked baud rate:", 5, kMaskDigits, S::LockedBaud),
    Return(),
};

const std::vector<SettingItem> kDialingItems = {
    Text("Area Code", "Your three digit area code.", "Your area code:", 3, kMaskDigits,
         S::AreaCode),
    YesNo("PBX Dialing", "Do you want to use PBX dialing (apartment buildings).",
          "Use PBX dialing?", S::PbxDialing),
    Text("PBX Delay", "Seconds to wait after sending PBX code. (PBX on)",
         "PBX dialing wait time:", 2, kMaskDigits, S::PbxDelay),
    Text("PBX code", "What is the code needed to get to an outside line? (PBX on)",
         "PBX dialing string:", 22, kMaskAny, S::PbxCode),
    YesNo("Long Distance", "Will your system make long distance calls?",
          "Will you make long distance calls?", S::LongDistance),
    Text("LD start time", "When will your system start making long distance calls?",
         "Hour (military) LD dialing will start:", 2, kMaskDigits, S::LdStartHour),
    Text("LD end time", "When will your system stop making long distance calls?",
         "Hour (military) LD dialing will end (25 for midnight):", 2, kMaskDigits, S::LdEndHour),
    // The toll item asks the long-distance question; its answer is the toll setting.
    YesNo("Toll Calling", "Will your system make toll calls to verify a user?",
          "Will you make long distance calls?", S::TollCalling),
    Text("Toll start time", "What time your system will start making toll calls.",
         "Hour (military) toll dialing will start:", 2, kMaskDigits, S::TollStartHour),
    Text("Toll end time", "When your system will cease making toll calls.",
         "Hour (military) toll dialing will end (25 for midnight):", 2, kMaskDigits,
         S::TollEndHour),
    YesNo("Weekend Release", "Release toll and long distance hour constraints on a weekend?",
          "Do you wish to unlock dialing restraints on weekends?", S::WeekendRelease),
    YesNo("XON/XOFF", "Enable XON/XOFF flow control?", "Do you wish to use XON/XOFF flow control?",
          S::XonXoff),
    Return(),
};

const SettingsPage kSystemPage{" SYSTEM MENU ", kSystemItems};
const SettingsPage kModemPage{" MODEM RELATED ", kModemItems};
const SettingsPage kDialingPage{" DIALING ", kDialingItems};

int Clamp16(double v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int>(v);
}

// Yes/no and three-way items: the dialog on the number held, the choice written back. The
// value is rewritten whether the dialog ended with Enter or Esc.
int RunChoice(Editor& editor, const SettingItem& item) {
  std::string& value = editor.settings[item.setting];
  // The dialogs read the value by the settings file's own number rule (16 bits).
  const int given = Clamp16(static_cast<double>(TextToNumber(value)) + item.offset);
  const std::optional<int> answer = item.kind == ItemKind::OneOfThree
                                        ? AskOneOfThree(editor, item.prompt, item.labels, given)
                                        : AskYesNo(editor, item.prompt, given);
  const int choice = answer.value_or(given);  // Esc: the choice as it was
  value = NumberText(Clamp16(static_cast<double>(choice) - item.offset));
  return choice;
}

// Text items: the value replaced by the edited text on Enter, kept on Esc.
void AskForText(Editor& editor, std::string_view prompt, std::string& value, int max_length,
                CharClassMask mask) {
  if (std::optional<std::string> text = AskText(editor, prompt, value, max_length, mask))
    value = std::move(*text);
}

}  // namespace

const SettingsPage& SystemPage() { return kSystemPage; }
const SettingsPage& ModemPage() { return kModemPage; }
const SettingsPage& DialingPage() { return kDialingPage; }

void RunItem(Editor& editor, const SettingItem& item) {
  switch (item.kind) {
    case ItemKind::Text:
      AskForText(editor, item.prompt, editor.settings[item.setting], item.max_length, item.mask);
      break;
    case ItemKind::YesNo:
    case ItemKind::OneOfThree:
      RunChoice(editor, item);
      break;
    case ItemKind::Flags:
      if (RunChoice(editor, item) == 1)
        AskForText(editor, item.second_prompt, editor.settings[item.second_setting],
                   item.second_length, item.second_mask);
      break;
    case ItemKind::Return:
      break;
  }
}

void RunSettingsPage(Editor& editor, const SettingsPage& page) {
  std::vector<MenuItem> items;
  for (const SettingItem& item : page.items) items.push_back({item.label, item.help});
  MenuPage(editor, page.title, items, PageKind::Action, 1,
           [&](int i) { RunItem(editor, page.items[static_cast<std::size_t>(i - 1)]); });
}

}  // namespace cs::editor
