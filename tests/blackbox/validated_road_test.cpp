// The road of a typical session, run for real: the built door is briefed through by the
// simulator's caller, hangs up, calls back over the simulated modem and validates the caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/board.h"

namespace cs::blackbox {
namespace {

TEST(ValidatedRoad, TheRealDoorCallsTheCallerBackAndRaisesHisLevel) {
  TempFolder bbs, work;
  bbs.Write("CS.CFG", CfgBytes(CallBackSettings()));
  const std::string record = LayOutCaller(bbs);
  ModemSimProcess sim(work.path(), CallBackCaller());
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

  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), ValidatedRecord(record));
  EXPECT_NE(sim.CallerScreen().find("Returning to The Test Board . . . .."), std::string::npos)
      << sim.CallerScreen();
}

}  // namespace
}  // namespace cs::blackbox
