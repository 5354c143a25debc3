#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "door/bbsfiles/exit_info.h"
#include "platform/keyboard.h"
#include "tests/scenario/scenario.h"

namespace cs::testing {
namespace {

using sim::DialOutcome;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

const char* const kConnect = "  Connect speed from BBS - 2400 baud.";
const char* const kAreaCode = "  User added areacode. New DATA phone number is 314-555-1234";
const char* const kOpted = "  User opted to disconnect and begin verification at 555-1234.";
const char* const kCalling = "  Calling 555-1234";
const char* const kValidated = "  Successful session. User has been validated.";
const char* const kUpdated = "  User's record has been updated to reflect validation.";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Someone calling the BBS while the door dials is not the caller's failure: neither an
// incoming RING nor a line without dial tone uses up an attempt.
TEST_F(Road, CollisionsAreNotCountedAsAttempts) {
  AnswerBriefing();
  Dials({DialOutcome::Result("RING"), DialOutcome::Result("NO DIALTONE"),
         DialOutcome::Result("BUSY"), DialOutcome::Connect("CONNECT 2400")});
  AnswerPasswords();
  std::string at_last_dial;
  SnapshotAtDial(4, at_last_dial);
  RunSession();

  EXPECT_THAT(Events(),
              ElementsAre(kConnect, kAreaCode, kOpted, kCalling, kCalling,
                          "  NO DIALTONE. A call collision has occurred. Attempt not counted.",
                          kCalling, kCalling, kValidated, kUpdated));
  EXPECT_EQ(Count(at_last_dial, "Call attempt number 1 of 3 maximum tries."), 3);
  EXPECT_EQ(Count(at_last_dial, "Call attempt number 2 of 3 maximum tries."), 1);
  EXPECT_EQ(Count(at_last_dial, "An Inbound collision has occured."), 1);
  EXPECT_EQ(Count(at_last_dial, "Most likely cause: an inbound collision."), 1);
  EXPECT_EQ(modem().Dials().size(), 4u);
  EXPECT_TRUE(caller().Shows("  Returning to The Test Board . . . .."));
}

// Collisions do not use up attempts, but they cannot keep the door dialling for ever: three
// uncounted dials in a row (an incoming RING, NO DIALTONE, an OK instead of a dial) count as
// one failed attempt. A counted result or a connection starts the run afresh.
TEST(CollisionRun, ThreeUncountedDialsInARowCountAsOneFailedAttempt) {
  const std::string kNoDialTone = "  NO DIALTONE. A call collision has occurred.";
  const std::string kNotCounted = kNoDialTone + " Attempt not counted.";
  const std::string kRun = "  3 uncounted dials in a row. Attempt counted.";
  const std::string kLimit = "  Failure limit reached. Session terminated.";
  struct Case {
    const char* name;
    std::vector<DialOutcome> outcomes;
    std::vector<std::string> events;  // after the briefing's
    std::size_t dials;
  };
  const std::vector<Case> cases = {
      {"incoming calls without end",
       std::vector<DialOutcome>(50, DialOutcome::Result("RING")),
       {kCalling, kCalling, kCalling, kRun, kCalling, kCalling, kCalling, kRun, kCalling, kCalling,
        kCalling, kRun, kLimit},
       9},
      {"a modem that answers every dial with OK",
       std::vector<DialOutcome>(50, DialOutcome::Result("OK", 1)),
       {kCalling, kRun, kCalling, kRun, kCalling, kRun, kLimit},
       9},
      {"runs broken by a counted failure, then a connection",
       {DialOutcome::Result("RING"), DialOutcome::Result("NO DIALTONE"),
        DialOutcome::Result("BUSY"), DialOutcome::Result("RING"), DialOutcome::Result("OK", 1),
        DialOutcome::Result("NO DIALTONE"), DialOutcome::Connect("CONNECT 2400")},
       {kCalling, kCalling, kNotCounted, kCalling, kCalling, kCalling, kNoDialTone, kRun, kCalling,
        kValidated, kUpdated},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.AnswerBriefing();
    road.Dials(c.outcomes);
    road.AnswerPasswords();
    road.RunSession();

    std::vector<std::string> expected = {kConnect, kAreaCode, kOpted};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(road.Events(), expected);
    EXPECT_EQ(road.modem().Dials().size(), c.dials);
  }
}

// Counted failures end the dialing at the limit; a limit of 0 or less still gives one try
// instead of dialling for ever.
TEST(FailureLimit, CountedFailuresEndTheSession) {
  struct Case {
    std::string limit;
    std::size_t dials;
    std::string attempt_line;
  };
  for (const Case& c : {Case{"3", 3, "Call attempt number 3 of 3 maximum tries."},
                        Case{"0", 1, "Call attempt number 1 of 1 maximum tries."},
                        Case{"-2", 1, "Call attempt number 1 of 1 maximum tries."}}) {
    SCOPED_TRACE("AttemptFailures " + c.limit);
    RoadRig road;
    road.settings[Setting::AttemptFailures] = c.limit;
    road.AnswerBriefing();
    road.Dials({DialOutcome::Result("NO ANSWER", 40), DialOutcome::Result("NO CARRIER", 50),
                DialOutcome::Result("BUSY"), DialOutcome::Connect("CONNECT 2400")});
    std::string at_last_dial;
    road.SnapshotAtDial(c.dials, at_last_dial);
    road.RunSession();

    std::vector<std::string> expected = {kConnect, kAreaCode, kOpted};
    for (std::size_t i = 0; i < c.dials; ++i) expected.push_back(kCalling);
    expected.push_back("  Failure limit reached. Session terminated.");
    std::vector<std::string> events = road.Events();
    EXPECT_EQ(events, expected);  // the door hung up itself: no abnormal-exit line
    EXPECT_EQ(road.modem().Dials().size(), c.dials);
    EXPECT_EQ(Count(at_last_dial, c.attempt_line), 1);
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
  }
}

// How the modem is set up and what it dials: speaker, tone or pulse, the PBX prefix with its
// pauses. Only dialable characters reach the dial command.
TEST(DialCommand, InitialisationAndDialString) {
  struct Case {
    const char* name;
    std::string speaker, method, pbx, pbx_code;
    std::string init, dialled;
  };
  const std::vector<Case> cases = {
      {"speaker on, tone", "1", "2", "0", "9-", "AT&D3&C1Q0V1E0S7=50M1", "T555-1234"},
      {"speaker as set, pulse", "0", "1", "0", "9-", "AT&D3&C1Q0V1E0S7=50", "P555-1234"},
      {"behind a PBX", "0", "2", "1", "9-", "AT&D3&C1Q0V1E0S7=50", "T9-,,,555-1234"},
      {"PBX code with commands in it", "0", "2", "1", "9;ATZ", "AT&D3&C1Q0V1E0S7=50",
       "T9,,,555-1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.settings[Setting::SpeakerMode] = c.speaker;
    road.settings[Setting::DialMethod] = c.method;
    road.settings[Setting::PbxDialing] = c.pbx;
    road.settings[Setting::PbxCode] = c.pbx_code;
    road.settings[Setting::AttemptFailures] = "1";
    road.AnswerBriefing();
    road.Dials({DialOutcome::Result("BUSY")});
    road.RunSession();

    ASSERT_FALSE(road.modem().Commands().empty());
    EXPECT_EQ(road.modem().Commands().front(), c.init);
    EXPECT_EQ(road.modem().Dials(), std::vector<std::string>{c.dialled});
    const std::vector<std::string> events = road.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "  Calling " + c.dialled.substr(1)),
              events.end());
  }
}

TEST_F(Road, SysopAbortsTheDialWithEsc) {
  AnswerBriefing();
  Dials({DialOutcome::Silence()});
  Whenever([this] {
    if (modem().Dials().empty()) return false;
    world().sim.keyboard.Press(kEsc);
    return true;
  });
  RunSession();

  std::vector<std::string> events = Events();
  EXPECT_THAT(events, ElementsAre(kConnect, kAreaCode, kOpted, kCalling,
                                  "  Verification terminated by local user."));
  EXPECT_EQ(modem().Commands().back(), "ATH0");
  EXPECT_FALSE(modem().Carrier());
  EXPECT_EQ(ExitInfoFile(), original_exit_info);
}

TEST_F(Road, SilentModemEndsTheSessionBeforeDialling) {
  AnswerBriefing();
  // The modem stops answering once the caller has been told to hang up.
  Whenever([this] {
    if (Seen().find("Please hang-up now.") == std::string::npos) return false;
    modem().SetPowered(false);
    return true;
  });
  RunSession();

  std::vector<std::string> events = Events();
  EXPECT_THAT(events, ElementsAre(kConnect, kAreaCode, kOpted,
                                  "  !!! Unable to initialize modem! Going down. !!!"));
  EXPECT_TRUE(modem().Dials().empty());
  EXPECT_EQ(ExitInfoFile(), original_exit_info);
}

// The port follows the call-back's speed unless the BBS locked it; a modem that says nothing
// to the dial in 60 seconds is taken as connected at the port's speed.
TEST(CallBackSpeed, PortFollowsTheNewConnectionOnlyWhenUnlocked) {
  struct Case {
    const char* name;
    bool locked;
    DialOutcome outcome;
    std::vector<std::string> baud_lines;
    std::vector<long> port_speeds;  // every opening of the port, in order
  };
  const std::vector<std::string> changed = {"  Old baud rate was 2400 baud.",
                                            "  New baud rate is 1200 baud."};
  const std::vector<Case> cases = {
      {"unlocked, slower call-back",
       false,
       DialOutcome::Connect("CONNECT 1200"),
       changed,
       {2400, 1200}},
      {"unlocked, same speed", false, DialOutcome::Connect("CONNECT 2400"), {}, {2400}},
      {"locked, same speed as the caller", true, DialOutcome::Connect("CONNECT 2400"), {}, {0}},
      {"locked, slower call-back", true, DialOutcome::Connect("CONNECT 1200"), changed, {0}},
      {"no answer from the modem", false, DialOutcome::Silence(), {}, {2400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.settings[Setting::LockedPort] = c.locked ? "1" : "0";
    road.AnswerBriefing();
    road.Dials({c.outcome});
    const bool connects = c.outcome.connects;
    if (connects) road.AnswerPasswords();
    road.RunSession();

    std::vector<std::string> expected = {kConnect, kAreaCode, kOpted, kCalling};
    expected.insert(expected.end(), c.baud_lines.begin(), c.baud_lines.end());
    if (connects) {
      expected.push_back(kValidated);
      expected.push_back(kUpdated);
    }
    std::vector<std::string> events = road.Events();
    if (!connects && !events.empty()) events.pop_back();  // nobody answered: carrier lost
    EXPECT_EQ(events, expected);
    std::vector<long> speeds;
    for (const auto& open : road.world().sim.serial.Opens()) speeds.push_back(open.speed);
    EXPECT_EQ(speeds, c.port_speeds);
    EXPECT_EQ(road.caller().Shows("  Returning to The Test Board . . . .."), connects);
  }
}

}  // namespace
}  // namespace cs::testing
