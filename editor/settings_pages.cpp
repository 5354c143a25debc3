/*
 * Holds the three settings pages as tables of items, each with a label, a help text and a question
 * variant, and runs them. RunSettingsPage hands a page's items to MenuPage as an action page.
 * Enter on an item visits its question and calls the matching Ask overload, which edits that
 * setting's string in editor.settings in place. Numeric questions read the stored text as a 16-bit
 * number, shift it by an offset into the dialog's numbering, and write the choice back shifted the
 * other way. ItemEdits uses the same kind of visit to tell which settings an item's dialogs touch.
 */
#include "editor/settings_pages.h"

#include <cstdint>
#include <limits>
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
  return {label, help, TextQuestion{prompt, length, mask, setting}};
}

SettingItem YesNo(std::string_view label, std::string_view help, std::string_view prompt,
                  Setting setting, int offset = 0) {
  return {label, help, YesNoQuestion{prompt, setting, offset}};
}

SettingItem OneOfThree(std::string_view label, std::string_view help, std::string_view prompt,
                       Setting setting, std::array<std::string_view, 3> labels) {
  return {label, help, OneOfThreeQuestion{prompt, setting, labels}};
}

// Each table ends with this item, because an action page treats its last item as the way out.
SettingItem Return() { return {"Return to Main", kReturnHelp, ReturnToMain{}}; }

// The Flags item edits two settings: the yes/no answer in AlterFlags and, only after a yes, the
// text in FlagChangeString.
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
    {"Flags", "If/which user flags to alter. (Optional)",
     YesThenTextQuestion{{"Do you wish to alter the user's flags?", S::AlterFlags},
                         {"Flag Change string is:", 32, kMaskDigits, S::FlagChangeString}}},
    Text("Welcome File", "The path and file name to your welcome file.",
         "Path to welcome file:", 40, kMaskAny, S::WelcomeFile),
    YesNo("Snow Checking", "Older CGA cards my require slower displays to prevent 'snow.'",
          "Do you wish to enable snow checking?", S::SnowChecking),
    Return(),
};

// For DialMethod, the offset of -1 maps the stored numbers onto yes and no. A stored 2 reaches the
// dialog as 1 (yes), and a stored 1 as 0. A yes chosen is written back as 1 - (-1) = 2.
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

// The hour fields take at most two digits: the mask limits which characters can be typed, not the
// value, so 25 fits but so does 99.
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

// The pages are defined after their tables in the same file, so the vectors exist before the spans
// into them are taken. Because the tables live at namespace scope, the references handed out below
// stay valid for the whole run.
const SettingsPage kSystemPage{" SYSTEM MENU ", kSystemItems};
const SettingsPage kModemPage{" MODEM RELATED ", kModemItems};
const SettingsPage kDialingPage{" DIALING ", kDialingItems};

// A number as the 16-bit integer the dialogs take, held at the ends of its range.
int Clamp16(double v) {
  // Numbers outside the int16_t range are held at its ends: 40000 gives 32767 and -40000 gives
  // -32768; numbers inside are truncated toward zero.
  constexpr int kMost = std::numeric_limits<std::int16_t>::max();
  constexpr int kLeast = std::numeric_limits<std::int16_t>::min();
  if (v > kMost) return kMost;
  if (v < kLeast) return kLeast;
  return static_cast<int>(v);
}

// The dialog on the number the value holds plus `offset`, the choice minus `offset` written
// back. The value is rewritten whether the dialog ended with Enter or Esc (Esc gives the
// choice as it was). Returns the choice.
template <class Dialog>
int AskForChoice(Editor& editor, Setting setting, int offset, const Dialog& dialog) {
  // A reference, so the write-back below lands in the working settings themselves.
  std::string& value = editor.settings[setting];
  // The dialogs read the value by the settings file's own number rule (16 bits).
  const int given = Clamp16(static_cast<double>(TextToNumber(value)) + offset);
  // A dialog left with Esc gives no value, and `given` stands in for it, so the old number is
  // written back through NumberText.
  const int choice = dialog(given).value_or(given);
  // Traced for a three-way item: a stored 2 reaches the dialog as 3; choosing its first label, 1,
  // writes back NumberText(0).
  value = NumberText(Clamp16(static_cast<double>(choice) - offset));
  return choice;
}

// Each kind of question put to the sysop on the working values.
void Ask(Editor& editor, const TextQuestion& q) {
  std::string& value = editor.settings[q.setting];
  // With no text back the old value stays as it was.
  if (std::optional<std::string> text = AskText(editor, q.prompt, value, q.max_length, q.mask))
    value = std::move(*text);
}

// Returns the choice so that YesThenTextQuestion can decide whether to go on to its text dialog.
int Ask(Editor& editor, const YesNoQuestion& q) {
  return AskForChoice(editor, q.setting, q.offset,
                      [&](int given) { return AskYesNo(editor, q.prompt, given); });
}

void Ask(Editor& editor, const OneOfThreeQuestion& q) {
  constexpr int kFirstLabel = 1;  // the dialog's number for the value 0
  AskForChoice(editor, q.setting, kFirstLabel,
               [&](int given) { return AskOneOfThree(editor, q.prompt, q.labels, given); });
}

void Ask(Editor& editor, const YesThenTextQuestion& q) {
  constexpr int kYes = 1;
  // The text dialog runs only when the choice is 1. Esc on the yes/no keeps the stored number, so
  // a stored 1 left with Esc still opens the text dialog.
  if (Ask(editor, q.yes_no) == kYes) Ask(editor, q.text);
}

// RunItem on a "Return to Main" item does nothing.
void Ask(Editor&, const ReturnToMain&) {}

// Whether a question's dialogs edit `setting`.
template <class Question>
bool Edits(const Question& q, Setting setting) {
  // Each question kind with a single setting simply compares it.
  return q.setting == setting;
}
bool Edits(const YesThenTextQuestion& q, Setting setting) {
  // A yes-then-text item counts as editing either of its two settings.
  return Edits(q.yes_no, setting) || Edits(q.text, setting);
}
bool Edits(const ReturnToMain&, Setting) { return false; }

}  // namespace

const SettingsPage& SystemPage() { return kSystemPage; }
const SettingsPage& ModemPage() { return kModemPage; }
const SettingsPage& DialingPage() { return kDialingPage; }

bool ItemEdits(const SettingItem& item, Setting setting) {
  // The visit calls the Edits overload for whichever question kind the item holds.
  return std::visit([&](const auto& q) { return Edits(q, setting); }, item.question);
}

void RunItem(Editor& editor, const SettingItem& item) {
  std::visit([&](const auto& q) { Ask(editor, q); }, item.question);
}

void RunSettingsPage(Editor& editor, const SettingsPage& page) {
  // MenuPage numbers its items from 1, hence the i - 1. The item list MenuItemsOf builds lives
  // until the call ends, which covers the whole time MenuPage uses it.
  MenuPage(editor, page.title, MenuItemsOf(page.items), PageKind::Action, 1,
           [&](int i) { RunItem(editor, page.items[static_cast<std::size_t>(i - 1)]); });
}

}  // namespace cs::editor
