// The road of a typical session, run for real: the built door is briefed through by the
// simulator's caller, hangs up, calls back over the simulated modem and validates the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/harness.h"
#include "tests/support/bbs_folder.h"

namespace cs::blackbox {
namespace {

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

  ModemSimProcess sim(work.path(), {"--answer", "Do you want to continue? (Y/n)=>\\r",
                                    "--answer", "What is your areacode?=>\\r",
                                    "--answer", "<WAITING> Please press enter.=>\\r",
                                    "--answer", "Please press enter to continue.=>\\r",
                                    "--answer", "Please press enter to continue.=>\\r",
                                    "--answer", "simulation of the ATA command (Y,n):=>n",
                                    "--answer", "Which of these numbers shall I call? (1 or 2):=>1",
                                    "--answer", "COULD this be a toll or long distance call?=>\\r",
                                    "--answer", "<WAITING> Please press enter.=>\\r",
                                    "--answer", "Press ENTER to disconnect & verify=>\\r",
                                    "--note",   "Your SESSION password is  =>8",
                                    "--answer", "Enter your SESSION password:=>{noted}\\r",
                                    "--answer", "Enter your BBS log-on password:=>secret\\r",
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
