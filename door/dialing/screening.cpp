/*
 * Screens the caller's data and voice numbers. ScreenPhoneNumbers first has ScanUserBase search
 * the user base for other users with the same numbers. If the user base is missing or cannot be
 * read, it returns that status at once, leaving the report to its caller. If a duplicate is found
 * under a policy other than Proceed, ShowDuplicatePolicy explains the policy and the session ends.
 * Otherwise both numbers are formatted and checked against PHONENUM.CTL through
 * LockedOutByPhoneNumCtl. A lost carrier after the scan, or an unanswered ENTER prompt, ends the
 * session by throwing SessionStop.
 */
#include "door/dialing/screening.h"

#include "door/base/colours.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/bbsfiles/phonenum_ctl.h"
#include "door/bbsfiles/user_base.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/dialing/phone_number.h"
#include "door/modem/modem.h"
#include "platform/files.h"

namespace cs {

namespace {

// Shows the caller the text of the two policies that refuse a shared number and logs which one was
// shown; any other setting shows and logs nothing.
void ShowDuplicatePolicy(Door& door, setting::DupeHandling dupe_handling) {
  if (dupe_handling == setting::DupeHandling::AlternateValidation) {
    SendLine(door, colour::Yellow, colour::Black,
             "    It is our policy not to verify callers that share a phone number with");
    SendLine(door, colour::Yellow, colour::Black,
             "  another user on this BBS. Please understand that users sharing the same");
    SendLine(door, colour::Yellow, colour::Black,
             "  phone number are expected AND welcome. Please have the other user that");
    SendLine(door, colour::Yellow, colour::Black,
             "  is sharing this number leave a comment to the sysop. This will serve as");
    SendLine(door, colour::Yellow, colour::Black, "  verification. Thanks!");
    LogLine(door, "  User policy #1 (comment from those already verified) displayed.");
  } else if (dupe_handling == setting::DupeHandling::OneUserPerNumber) {
    SendLine(door, colour::Yellow, colour::Black,
             "    It is our policy not to allow secondary callers that are sharing the");
    SendLine(door, colour::Yellow, colour::Black,
             "  same phone number to have full access. If you feel that an exception");
    SendLine(door, colour::Yellow, colour::Black,
             "  should be made in your case, please leave a comment to the sysop. This");
    SendLine(door, colour::Yellow, colour::Black, "  BBS has a one caller per household rule.");
    LogLine(door, "  User policy #2 (one caller per household) displayed.");
  }
}

}  // namespace

bool LockedOutByPhoneNumCtl(Door& door, const std::string& data_number,
                            const std::string& voice_number) {
  // The control file's path is resolved against the door's working folder, as the user base path
  // is in ScanUserBase.
  const std::string_view label = FindInPhoneNumCtl(
      ResolvePath(door.cfg.PhoneNumCtlPath, door.work_dir), data_number, voice_number);
  // An empty label from FindInPhoneNumCtl means that neither number matched an entry.
  if (label.empty()) return false;
  LogLine(door, "  !!! User's number (" + std::string(label) + ") matches one in PHONENUM.CTL !!!");
  return true;
}

UserBaseCheck ScanUserBase(Door& door, const std::string& data_number,
                           const std::string& voice_number) {
  const auto path = ResolvePath(door.cfg.UsersBbsPath, door.work_dir);
  UserBaseCheck check;
  // Dashes are removed from both numbers before the search, so 314-555-1234 and 3145551234 are
  // searched alike. The lambda sets duplicate_found while ScanUserBaseFile runs, and the later
  // assignment to check.scan leaves that flag alone.
  check.scan = ScanUserBaseFile(
      path, door.drop.UserName, RemoveDashes(data_number), RemoveDashes(voice_number),
      door.cfg.AreaCode, [&](std::string_view name) {
        // Runs once for each matching user, so three users sharing a number give three log lines.
        LogLine(door, "  User's phone number matchs that of " + std::string(name) + ".");
        check.duplicate_found = true;
      });
  return check;
}

ScreenedNumbers ScreenPhoneNumbers(Door& door, const std::string& data_number,
                                   const std::string& voice_number,
                                   setting::DupeHandling dupe_handling) {
  // The numbers start out unformatted and lock_out starts false, so an early return hands back
  // exactly what came in.
  ScreenedNumbers screened{.scan = UserBaseScan::Scanned,
                           .data_number = data_number,
                           .voice_number = voice_number,
                           .lock_out = false};
  BlankLines(door, 1);
  SendLine(door, colour::Yellow, colour::Black,
           "  Just a moment, I've got to scan the phone numbers of existing users.");
  const UserBaseCheck check = ScanUserBase(door, data_number, voice_number);
  // Only these two statuses stop the screening here; the caller is expected to pass them on for
  // the fatal report. A user base that cannot be opened counts as Scanned and goes on.
  if (check.scan == UserBaseScan::Missing || check.scan == UserBaseScan::ReadError) {
    screened.scan = check.scan;
    return screened;
  }
  BlankLines(door, 1);
  // The scan can take time, so the carrier is checked before anything more is shown; a caller who
  // has dropped ends the session here.
  if (!CarrierPresent(door)) throw SessionStop{};

  if (check.duplicate_found) {
    SendLine(door, colour::LightRed, colour::Black,
             "  Your phone number matches that of another user.");
    SendLine(door, colour::LightRed, colour::Black, "  The SysOp has been notified of this.");
    BlankLines(door, 1);
    // Under Proceed a duplicate only produces the two warning lines and the log entry; screening
    // then carries on as if none were found.
    if (dupe_handling != setting::DupeHandling::Proceed) {
      ShowDuplicatePolicy(door, dupe_handling);
      BlankLines(door, 3);
      door.InactivityLimit = 120;
      PromptKey(door, colour::Yellow, colour::Black,
                "  <WAITING> Please press enter to return to " + door.cfg.BbsName + ".", "\r",
                PromptEnd::Erase);
      throw SessionStop{};  // back to the BBS unverified, whatever the answer
    }
  }

  // Formatting comes before the PHONENUM.CTL check, so the control file is matched against the
  // dashed forms and not the raw digits.
  screened.data_number = FormatPhone(data_number);
  screened.voice_number = FormatPhone(voice_number);
  screened.lock_out = LockedOutByPhoneNumCtl(door, screened.data_number, screened.voice_number);

  BlankLines(door, 1);
  SendLine(door, colour::Yellow, colour::Black, "  Phone number check has been completed!");
  BlankLines(door, 3);
  door.InactivityLimit = 120;
  // A false answer from the prompt ends the session instead of returning the screened numbers.
  if (!PromptKey(door, colour::LightRed, colour::Black,
                 "  <WAITING> Please press enter to continue.", "\r", PromptEnd::Erase))
    throw SessionStop{};
  ClearScreen(door, colour::LightGrey, colour::Black);
  return screened;
}

}  // namespace cs
