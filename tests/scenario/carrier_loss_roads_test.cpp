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
void SysopPressesWhen(RoadRig& road, std::string shown, Key key) {
  road.Whenever([&road, shown, key] {
    if (!road.caller().Shows(shown)) return false;
    road.world().sim.keyboard.Press(key);
    return true;
  });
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
         road.Say(prompt::kContinue, "\r");
         road.Say(prompt::kAreaCode, "\r");
         road.Say(prompt::kPressEnter, "\r");
         road.Say(prompt::kCheckCompleted, "");
         road.Say(prompt::kEnterToContinue, "\r");
         road.Say(prompt::kEnterToContinue, "\r");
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
    const std::vector<std::string> events = road.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_THAT(events.back(), StartsWith("  CARRIER LOST! Abnormal exit at "));
    const auto log = road.LogLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_THAT(log[log.size() - 3], HasSubstr(" CS SESSION ENDS."));
  }
}

}  // namespace
}  // namespace cs::testing
