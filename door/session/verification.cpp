#include "door/session/verification.h"

#include <cctype>
#include <string>

#include "door/base/colours.h"
#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/base/working_settings.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/modem/modem.h"
#include "door/session/bbs_files.h"
#include "door/session/call_back.h"
#include "platform/ascii_text.h"

namespace cs {

namespace {

constexpr int kTries = 3;

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

[[noreturn]] void HangUpAndEnd(Door& door, const std::string& log_text) {
  HangUpWhileCarrier(door, 2);
  LogLine(door, log_text);
  throw SessionStop{};
}

// A long-distance caller is not sent back to the BBS: he is asked to hang up and the line is
// dropped.
[[noreturn]] void AskToDisconnect(Door& door) {
  SendLine(door, colour::LightCyan, colour::Black, "  Please disconnect now.");
  ShowLocal(door, "");
  HangUpWhileCarrier(door, 1);
  throw SessionStop{};
}

void ReturnToBbs(Door& door, const std::string& bbs_name) {
  SendLine(door, colour::White, colour::Black, "  Returning to " + bbs_name + " . . . ..");
  door.machine.clock.WaitSeconds(2);
}

// Whether what the caller types is shown, or a '*' for each character.
enum class Typing { Shown, Masked };

// One password question with three tries. `matches` judges the typed field. The question is
// drawn again at the same place for every try.
template <typename Match>
void AskPassword(Door& door, std::string_view prompt, Colour prompt_fg, Colour field_fg, int width,
                 int wrong_limit, Typing typing, const std::string& failure_log, Match matches) {
  int row = 0, col = 0;
  for (int wrong = 0;;) {
    const InputResult input =
        InputLine(door, {.prompt = prompt,
                         .prompt_attr = {prompt_fg, colour::Black},
                         .value = std::string(static_cast<std::size_t>(width), ' '),
                         .field_attr = {field_fg, colour::Red},
                         .row = row,
                         .col = col,
                         .mask = typing == Typing::Masked});
    row = input.row;
    col = input.col;
    const std::string& field = input.text;
    // An input that ran out of time is judged like any other answer, and so is one that a
    // lost carrier ended; but after a lost carrier nothing more is sent: the session ends,
    // and a last wrong try is still logged as the failure it is.
    const bool right = matches(field);
    const bool last_try = !right && wrong + 1 == kTries;
    if (!last_try && !CarrierPresent(door)) throw SessionStop{};
    if (right) return;
    if (CarrierPresent(door)) BlankLines(door, 1);
    if (++wrong == kTries) HangUpAndEnd(door, failure_log);
    door.InactivityLimit = wrong_limit;
    if (!PromptKey(door, colour::White, colour::Black, "  Wrong answer. Try again. (Press ENTER)",
                   "\r", PromptEnd::Erase))
      HangUpAndEnd(door, "  User timed out on call back. Exiting.");
  }
}

// True when EXITINFO.BBS now holds the changed record.
bool UpdateRecord(Door& door) {
  ExitInfoRecord& rec = door.exit_info;
  rec.SetDataPhone(door.session.DataNumber);
  rec.SetVoicePhone(door.session.VoiceNumber);
  if (door.cfg.NewUserSecurity > TextToNumber(door.drop.UserSecurity, 32))
    rec.SetSecurityLevel(static_cast<std::uint16_t>(door.cfg.NewUserSecurity));
  if (door.cfg.AlterFlags) ApplyFlagChanges(rec, door.cfg.FlagChangeString);
  return WriteExitInfo(door);
}

}  // namespace

void ApplyFlagChanges(ExitInfoRecord& record, std::string_view pairs) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const int set = pairs[i] - '0';
    const int flag = pairs[i + 1] - '0';
    if (set < 1 || set > 4 || flag < 1 || flag > 8) continue;
    record.SetFlags(set, static_cast<std::uint8_t>(record.Flags(set) ^ (1u << (flag - 1))));
  }
}

void VerifyCaller(Door& door) {
  const WorkingSettings& cfg = door.cfg;
  // A dial that brought no answer from the modem in time counts as connected, but the modem
  // may still be dialing: without a carrier it is greeted with nothing, as it would read the
  // greeting as commands.
  if (!CarrierPresent(door)) throw SessionStop{};
  ClearScreen(door, colour::LightGrey, colour::Black);
  BlankLines(door, 1);
  SendLine(door, colour::LightCyan, colour::Black,
           "  This is " + cfg.BbsName + " calling for " + door.drop.UserName + ".");
  BlankLines(door, 1);

  const std::string session_password = door.session.SessionPassword;
  AskPassword(door, "  Enter your SESSION password: ", colour::White, colour::White, 8, 35,
              Typing::Shown, "  !!! User failed to enter correct session password (3 trys). !!!",
              [&](const std::string& typed) { return typed == session_password; });

  BlankLines(door, 2);
  // The log-on password is the caller's lasting secret: it is echoed masked.
  const std::string logon = UpperCase(door.exit_info.LogonPassword());
  AskPassword(
      door, "  Enter your BBS log-on password: ", colour::Yellow, colour::Yellow, 15, 45,
      Typing::Masked, "  !!! User failed to enter correct BBS password (3 trys). !!!",
      [&](const std::string& typed) { return UpperCase(WithoutTrailingBlanks(typed)) == logon; });

  BlankLines(door, 2);
  SendLine(door, colour::LightRed, colour::Black,
           "  Session successful! Welcome to " + cfg.BbsName + "!");
  SendLine(door, colour::LightCyan, colour::Black,
           "  Just a second, let me update your records as a validated user . . .. ");
  LogLine(door, "  Successful session. User has been validated.");
  if (!UpdateRecord(door)) {
    // Nobody may be told the new level is his: the BBS will read the old record back.
    LogLine(door, "  !!! Validation NOT saved: the user keeps his old record. !!!");
    SendLine(door, colour::LightRed, colour::Black,
             "  Sorry, your record could NOT be updated. The sysop will validate you.");
    CopyReportLine(door,
                   "EXITINFO.BBS could not be written: the caller's validation was NOT saved.");
    if (door.session.LongDistanceCall) AskToDisconnect(door);
    ReturnToBbs(door, cfg.BbsName);
    return;
  }
  LogLine(door, "  User's record has been updated to reflect validation.");
  SendLine(door, colour::LightMagenta, colour::Black, "  Your record has been updated.");

  if (door.session.LongDistanceCall) {
    // The new level is the caller's on his next call; this one costs the BBS money.
    SendLine(door, colour::White, colour::Black,
             "  Call back to enjoy the benefits of being a validated user.");
    AskToDisconnect(door);
  }
  ReturnToBbs(door, cfg.BbsName);
}

}  // namespace cs
