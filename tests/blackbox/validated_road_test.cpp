// The road of a typical session, run for real: the built door is briefed through by the
// simulator's caller, hangs up, calls back over the simulated modem and validates the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/harness.h"
#include "tests/support/bbs_folder.h"
#include "tests/support/prompts.h"

namespace cs::blackbox {
namespace {

namespace prompt = testing::prompt;

using cs::testing::CfgBytes;
using cs::testing::DorinfoBytes;
using cs::testing::ExitInfoBytes;
using cs::testing::TempFolder;

std::string LengthText(const std::string& text, std::size_t width) {
  std::string out(1, static_cast<char>(text.size()));
  return out + text + std::string(width - text.size(), ' ');
}

TEST(ValidatedRoad, TheRealDoorCallsTheCallerBackAndRaisesHisLevel) {
  TempFolder bbs, work;
  Settings s = Settings::Defaults();
  s[Setting::BbsName] = "The Test Board";
  s[Setting::DropFilePath] = "dorinfo1.def";
  s[Setting::UsersBbsPath] = "users.bbs";
  s[Setting::PhoneNumCtlPath] = "phonenum.ctl";
  s[Setting::SettlingTime] = "1";
  bbs.Write("CS.CFG", CfgBytes(s));
  bbs.Write("DORINFO1.DEF", DorinfoBytes());
  // Data number complete, voice number without its area code, log-on password SECRET.
  std::string record = ExitInfoBytes(1493);
  record.replace(ExitInfoRecord::kLogonPassword, 16, LengthText("SECRET", 15));
  bbs.Write("EXITINFO.BBS", record);
  std::string own_record(158, '\0');
  own_record.replace(0, 12, LengthText("JOHN CALLER", 11));
  bbs.Write("USERS.BBS", own_record);

  // The usual caller's answers less the welcome file and the voice number's area code: this
  // folder has neither.
  const auto answer = [](const char* shown, const char* keys) {
    return std::string(shown) + "=>" + keys;
  };
  ModemSimProcess sim(work.path(), {"--answer", answer(prompt::kContinue, "\\r"),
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
                                    "--dial",   "CONNECT 2400@3"});
  DoorProcess door(bbs.path(), {{"CS_COM2", sim.Url()}});
  ASSERT_EQ(door.WaitExit(150), 0) << door.Screen().Text() << "\n" << bbs.Read("cs.log");

  const std::string log = bbs.Read("cs.log");
  for (const char* line :
       {"  User added areacode. New VOICE phone number is 314-555-4321.\r\n",
        "  User opted to disconnect and begin verification at 555-1234.\r\n",
        "  Calling 555-1234\r\n  Successful session. User has been validated.\r\n"
        "  User's record has been updated to reflect validation.\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_TRUE(sim.HasEvent("dial T555-1234"));

  std::string expected = record;
  expected.replace(ExitInfoRecord::kDataPhone, 13, LengthText("314-555-1234", 12));
  expected.replace(ExitInfoRecord::kVoicePhone, 13, LengthText("314-555-4321", 12));
  expected[ExitInfoRecord::kSecurityLevel] = 20;
  expected[ExitInfoRecord::kSecurityLevel + 1] = 0;
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), expected);
  EXPECT_NE(sim.CallerScreen().find("Returning to The Test Board . . . .."), std::string::npos)
      << sim.CallerScreen();
}

}  // namespace
}  // namespace cs::blackbox
