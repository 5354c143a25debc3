#pragma once

// The black-box tests' rig: the programs run for real, in BBS folders laid out from the shared
// fixtures.

#include <string>
#include <vector>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/harness.h"
#include "tests/support/bbs_folder.h"
#include "tests/support/prompts.h"

namespace cs::blackbox {

using cs::testing::BoardSettings;
using cs::testing::CfgBytes;
using cs::testing::DorinfoBytes;
using cs::testing::ExitInfoBytes;
using cs::testing::PatchText;
using cs::testing::TempFolder;

// The board of a whole call-back: its user base and PHONENUM.CTL in the folder, one second to
// settle after the call-back connects.
inline Settings CallBackSettings() {
  Settings s = BoardSettings();
  s[Setting::UsersBbsPath] = "users.bbs";
  s[Setting::PhoneNumCtlPath] = "phonenum.ctl";
  s[Setting::SettlingTime] = "1";
  return s;
}

// The caller of a whole call-back: the drop file, his record (data number complete, voice number
// without its area code, log-on password SECRET; returned as written) and his own entry in
// USERS.BBS.
inline std::string LayOutCaller(const TempFolder& bbs) {
  bbs.Write("DORINFO1.DEF", DorinfoBytes());
  std::string record = ExitInfoBytes(1493);
  PatchText(record, ExitInfoRecord::kLogonPassword, "SECRET", 15);
  bbs.Write("EXITINFO.BBS", record);
  std::string own_record(158, '\0');
  PatchText(own_record, 0, "JOHN CALLER", 11);
  bbs.Write("USERS.BBS", own_record);
  return record;
}

// That caller's record as a validated session leaves it: both numbers complete, level 20.
inline std::string ValidatedRecord(std::string record) {
  PatchText(record, ExitInfoRecord::kDataPhone, "314-555-1234", 12);
  PatchText(record, ExitInfoRecord::kVoicePhone, "314-555-4321", 12);
  record[ExitInfoRecord::kSecurityLevel] = 20;
  record[ExitInfoRecord::kSecurityLevel + 1] = 0;
  return record;
}

// The modem simulator's caller for that folder: the usual caller's answers less the welcome
// file and the voice number's area code (the folder has neither); the call-back connects at
// 2400 bits per second after three seconds.
inline std::vector<std::string> CallBackCaller() {
  namespace prompt = testing::prompt;
  const auto answer = [](const char* shown, const char* keys) {
    return std::string(shown) + "=>" + keys;
  };
  return {"--answer", answer(prompt::kContinue, "\\r"),
          "--answer", answer(prompt::kAreaCode, "\\r"),
          "--answer", answer(prompt::kPressEnter, "\\r"),
          "--answer", answer("Please press enter to continue.", "\\r"),
          "--answer", answer("Please press enter to continue.", "\\r"),
          "--answer", answer(prompt::kSimulation, "n"),
          "--answer", answer(prompt::kWhichNumber, "1"),
          "--answer", answer(prompt::kCouldBeToll, "\\r"),
          "--answer", answer(prompt::kPressEnter, "\\r"),
          "--answer", answer(prompt::kLastChance, "\\r"),
          "--note",   answer(prompt::kSessionPasswordShown, "8"),
          "--answer", answer(prompt::kSessionPassword, "{noted}\\r"),
          "--answer", answer(prompt::kLogonPassword, "secret\\r"),
          "--dial",   "CONNECT 2400@3"};
}

}  // namespace cs::blackbox
