// Being the caller with one's own terminal program: the simulator's caller has his terminal on
// a pseudo-terminal, and picocom (a real client that nobody here wrote) takes the whole road of
// a validated session on it, driven key by key as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/board.h"

namespace cs::blackbox {
namespace {

namespace prompt = testing::prompt;

constexpr const char* kPicocom = "/usr/bin/picocom";

// Waits for `shown` on the person's screen, types `keys`, and waits for the screen to move
// on, so that a prompt shown twice in a row is answered once each time.
void Answer(DoorProcess& caller, std::string_view shown, const std::string& keys) {
  ASSERT_TRUE(caller.WaitForScreen(shown, 60)) << "waiting for \"" << shown << "\"\n"
                                               << caller.Screen().Text();
  const std::string before = caller.Screen().Text();
  caller.Type(keys);
  caller.WaitUntil([&] { return caller.Screen().Text() != before; }, 10);
  caller.WaitUntil([] { return false; }, 0.3);
}

TEST(BeTheCaller, PicocomOnTheCallersTerminalTakesTheWholeValidatedRoad) {
  if (!fs::exists(kPicocom)) GTEST_SKIP() << "picocom is not installed (tools/setup.sh has it)";
  TempFolder bbs, work;
  bbs.Write("CS.CFG", CfgBytes(CallBackSettings()));
  const std::string record = LayOutCaller(bbs);
  const fs::path link = work / "caller-modem";
  ModemSimProcess sim(work.path(), {"--caller-pty", link.string(), "--once"});
  ASSERT_TRUE(fs::exists(link)) << sim.Output();
  work.Write("picocom.sh", "#!/bin/sh\nexec " + std::string(kPicocom) + " --quiet --baud 2400 " +
                               link.string() + "\n");
  fs::permissions(work / "picocom.sh", fs::perms::owner_all);
  DoorProcess caller((work / "picocom.sh").string(), work.path(), {});
  DoorProcess door(bbs.path(), {{"CS_COM2", sim.Url()}}, /*rows=*/0);

  Answer(caller, prompt::kContinue, "\r");
  Answer(caller, prompt::kAreaCode, "\r");
  Answer(caller, prompt::kPressEnter, "\r");
  Answer(caller, "Please press enter to continue.", "\r");
  Answer(caller, "Please press enter to continue.", "\r");
  Answer(caller, prompt::kSimulation, "n");
  Answer(caller, prompt::kWhichNumber, "1");
  Answer(caller, prompt::kCouldBeToll, "\r");
  Answer(caller, prompt::kPressEnter, "\r");
  ASSERT_TRUE(caller.WaitForScreen(prompt::kSessionPasswordShown, 30)) << caller.Screen().Text();
  const std::string shown = caller.Screen().Text();
  const std::string password = shown.substr(
      shown.find(prompt::kSessionPasswordShown) + std::string(prompt::kSessionPasswordShown).size(),
      8);
  Answer(caller, prompt::kLastChance, "\r");

  // The door hangs up: the person's own modem says so, and nothing the door then tells its
  // modem reaches his screen. The call-back rings; he answers it.
  ASSERT_TRUE(caller.WaitForScreen("NO CARRIER", 30)) << caller.Screen().Text();
  Answer(caller, "RING", "ATA\r");
  ASSERT_TRUE(caller.WaitForScreen("CONNECT 2400", 30)) << caller.Screen().Text();
  EXPECT_FALSE(caller.Seen("ATDT")) << caller.Screen().Text();
  EXPECT_FALSE(caller.Seen("AT&D3")) << caller.Screen().Text();

  Answer(caller, prompt::kSessionPassword, password + "\r");
  Answer(caller, prompt::kLogonPassword, "secret\r");
  EXPECT_TRUE(caller.WaitForScreen("Returning to The Test Board", 30)) << caller.Screen().Text();
  ASSERT_EQ(door.WaitExit(60), 0) << bbs.Read("cs.log");

  const std::string log = bbs.Read("cs.log");
  EXPECT_NE(log.find("  Successful session. User has been validated.\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), ValidatedRecord(record));
}

}  // namespace
}  // namespace cs::blackbox
