// Roads on which the caller's carrier goes away. From the moment the door has seen it gone,
// the modem is in command mode and reads what it gets as commands: the door sends it nothing
// but modem commands, and the session ends in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "tests/scenario/scenario.h"
#include "tests/support/prompts.h"

namespace cs::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The sysop presses `key` once the caller's screen shows `shown`.
void SysopPressesWhen(RoadRig& road, const std::string& shown, Key key) {
  road.Whenever([&road, shown, key] {
    if (!road.caller().Shows(shown)) return false;
    road.world().sim.keyboard.Press(key);
    return true;
  });
}

// The session's end lines close the log.
void ExpectEndLines(const RoadRig& road) {
  const auto log = road.LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_THAT(log[log.size() - 3], HasSubstr(" CS SESSION ENDS."));
}

void ExpectEndedOnTheLostCarrier(const RoadRig& road) {
  const std::vector<std::string> events = road.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_THAT(events.back(), StartsWith("  CARRIER LOST! Abnormal exit at "));
  ExpectEndLines(road);
}

TEST(CarrierLoss, NothingButModemCommandsFollow) {
  struct Case {
    const char* name;
    std::function<void(RoadRig&)> script;
  };
  const std::vector<Case> cases = {
      {"hang-up at the area-code question",
       [](RoadRig& road) {
         road.Say(prompt::kContinue, "\r");
         road.HangUpWhen(prompt::kAreaCode, 5);
       }},
      {"hang-up in a chat that the sysop opened at a prompt",
       [](RoadRig& road) {
         SysopPressesWhen(road, prompt::kContinue, kAltC);
         road.HangUpWhen("this is Sam Sysop!", 5);
       }},
      {"hang-up at the offer of the simulation",
       [](RoadRig& road) {
         road.AnswerUpToSimulation();
         road.HangUpWhen(prompt::kSimulation, 5);
       }},
      // The call-back's dial has no answer from the modem in time: taken as connected, but
      // there is no carrier to greet.
      {"a call-back dial without a result",
       [](RoadRig& road) {
         road.AnswerBriefing();
         road.Dials({sim::DialOutcome::Silence()});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    c.script(road);
    road.RunSession();

    EXPECT_EQ(road.SentAfterCarrierLoss(), "");
    ExpectEndedOnTheLostCarrier(road);
  }
}

// The caller hangs up while the door pauses between two lines of the ATA simulation: the
// next line, "ATA", must not reach the modem, which would take it for a command and answer.
// Every output looks for the carrier before it sends anything.
TEST_F(Road, OutputLooksForTheCarrierBeforeSending) {
  AnswerUpToSimulation();
  Say(prompt::kSimulation, "y");
  Say("Press enter to begin simulation", "\r");
  Say("Press enter for the next step.", "\r");
  HangUpWhen("2) You type ATA and DO NOT press enter.", 0.5);
  RunSession();

  EXPECT_THAT(modem().Commands(), ::testing::IsEmpty());
  EXPECT_EQ(modem().state(), sim::SimModem::State::kIdle);
  ExpectEndedOnTheLostCarrier(*this);
}

// The caller has gone before the door starts: his session is logged, and the modem, in
// command mode, is sent nothing at all.
TEST_F(Road, ACallerGoneBeforeTheDoorStartsIsLoggedAndSentNothing) {
  folder.Write("CSWELCUM.ANS", "Welcome!\r\n");
  Whenever([this] {
    modem().PeerHangsUp();
    return true;
  });
  RunSession();

  const auto log = LogLines();
  ASSERT_GE(log.size(), 4u);
  EXPECT_THAT(log[3], HasSubstr(" CS SESSION START, JOHN CALLER online."));
  const std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "  Connect speed from BBS - 2400 baud.");
  ExpectEndedOnTheLostCarrier(*this);
  EXPECT_EQ(world().sim.serial.Sent(), "");
}

// Whole roads, run again and again with the caller hanging up at the door's 1st, 2nd, ... wait
// (while the door dials him back: as soon as the call-back connects). Every run ends in order
// and sends the modem nothing but commands once the door has seen the carrier gone.
TEST(CarrierLoss, AtEveryWaitOfSeveralRoads) {
  struct Case {
    const char* name;
    std::function<void(RoadRig&)> script;
  };
  const std::vector<Case> cases = {
      {"validated after a welcome file and a wrong password of each kind",
       [](RoadRig& road) {
         road.folder.Write("CSWELCUM.ANS", "\x1b[1;33mWelcome!\x1b[0m\r\nPress ENTER\r\n");
         road.Say("Press ENTER", "\r");
         road.AnswerBriefing();
         road.Dials({sim::DialOutcome::Connect("CONNECT 2400")});
         road.Say(prompt::kSessionPassword, "00:00:00\r");
         road.Say("Wrong answer. Try again.", "\r");
         road.Say(prompt::kSessionPassword, "{pw}\r");
         road.Say(prompt::kLogonPassword, "wrong\r");
         road.Say("Wrong answer. Try again.", "\r");
         road.Say(prompt::kLogonPassword, "secret\r");
       }},
      {"terminal test, a number typed in whole, the simulation watched, long distance",
       [](RoadRig& road) {
         road.time_of_day = 23 * 3600.0 + 15 * 60;
         road.caller_record.screen_length = 20;
         road.caller_record.data = "555";
         road.caller_record.voice = "816-555-1234";
         road.Say("Do you wish to continue? (Y/n):", "\r");
         road.Say(prompt::kContinue, "\r");
         road.Say(prompt::kAreaCode, "\b\b\b816\r");
         road.Say("What is your dialing prefix?", "555\r");
         road.Say("And what are the last four numbers?", "1234\r");
         road.Say(prompt::kPressEnter, "\r");
         road.Say(prompt::kCheckCompleted, "");
         road.Say(prompt::kEnterToContinue, "\r");
         road.Say(prompt::kEnterToContinue, "\r");
         road.Say(prompt::kSimulation, "y");
         road.Say("Press enter to begin simulation", "\r");
         for (int step = 0; step < 4; ++step) road.Say("Press enter for the next step.", "\r");
         road.Say("The simulation is concluded.", "\r");
         road.Say(prompt::kCouldBeToll, "y");
         road.Say(prompt::kPressEnter, "\r");
         road.Say(prompt::kLastChance, "\r");
         road.Dials({sim::DialOutcome::Connect("CONNECT 1200")});
         road.AnswerPasswords();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig full;
    c.script(full);
    full.RunSession();
    ASSERT_THAT(full.Events(),
                ::testing::Contains("  User's record has been updated to reflect validation."))
        << full.caller().Text();
    const int waits = full.world().clock.waits;

    for (int n = 1; n <= waits; ++n) {
      SCOPED_TRACE("caller hangs up at wait " + std::to_string(n));
      RoadRig road;
      c.script(road);
      bool due = false;
      road.world().clock.on_wait = [&](int w) {
        if (w != n) return;
        if (road.modem().Carrier())
          road.modem().PeerHangsUp();
        else
          due = true;
      };
      road.Whenever([&] {
        if (!due || !road.modem().Carrier()) return false;
        road.modem().PeerHangsUp();
        return true;
      });
      road.RunSession();

      EXPECT_EQ(road.SentAfterCarrierLoss(), "") << road.caller().Text();
      ExpectEndLines(road);
    }
  }
}

}  // namespace
}  // namespace cs::testing
