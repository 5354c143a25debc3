// Roads where something goes wrong beneath the session: the record cannot be saved, the door
// itself fails, the caller hangs up at any moment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "door/bbsfiles/exit_info.h"
#include "tests/scenario/scenario.h"

namespace cs::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The longest the validated road may run on once the caller has hung up: its longest pause
// that does not look at the carrier (2 seconds in the briefing), the session end's pause for
// a lost carrier (2 seconds), and a second for the next prompt to notice.
constexpr double kLongestEndAfterHangUp = 5;

// Once the caller's screen shows `shown`, EXITINFO.BBS becomes something no record can be
// written to (a folder of that name), as a full or broken disk would refuse it.
void SpoilRecordWhen(RoadRig& road, const std::string& shown) {
  road.Whenever([&road, shown] {
    if (!road.caller().Shows(shown)) return false;
    fs::remove(road.folder / "EXITINFO.BBS");
    fs::create_directory(road.folder / "EXITINFO.BBS");
    return true;
  });
}

// A record that cannot be written is never reported as written: not in the log, not to the
// caller, not on the local screen (which mirrors the caller's lines).
TEST(RecordNotSaved, IsToldInsteadOfTheSuccessLines) {
  struct Case {
    const char* name;
    std::function<void(RoadRig&)> script;
    std::vector<::testing::Matcher<std::string>> last_events;  // after the write's own line
    std::vector<std::string> never_logged;
    std::vector<std::string> caller_sees, caller_never_sees;
    bool carrier_after;
  };
  const std::string kUnable =
      "  !!! Unable to write EXITINFO.BBS (not a regular file) - the caller's record was not "
      "updated. !!!";
  const std::vector<Case> cases = {
      {"validated on a local call",
       [](RoadRig& road) {
         road.AnswerBriefing();
         road.Dials({sim::DialOutcome::Connect("CONNECT 2400")});
         road.AnswerPasswords();
         SpoilRecordWhen(road, "Enter your BBS log-on password:");
       },
       {"  !!! Validation NOT saved: the user keeps his old record. !!!"},
       {"  User's record has been updated to reflect validation."},
       {"  Sorry, your record could NOT be updated. The sysop will validate you.",
        "  Returning to The Test Board . . . .."},
       {"  Your record has been updated."},
       true},
      {"validated on a long-distance call",
       [](RoadRig& road) {
         road.time_of_day = 23 * 3600.0 + 15 * 60;
         road.caller_record.data = road.caller_record.voice = "816-555-1234";
         road.AnswerBriefing("y");
         road.Dials({sim::DialOutcome::Connect("CONNECT 2400")});
         road.AnswerPasswords();
         SpoilRecordWhen(road, "Enter your BBS log-on password:");
       },
       {"  !!! Validation NOT saved: the user keeps his old record. !!!"},
       {"  User's record has been updated to reflect validation."},
       {"  Sorry, your record could NOT be updated. The sysop will validate you.",
        "  Please disconnect now."},
       {"  Your record has been updated.", "Call back to enjoy the benefits"},
       false},
      {"locked off",
       [](RoadRig& road) {
         road.folder.Write("PHONENUM.CTL", "555-9876\r\n");
         road.Say("Do you want to continue? (Y/n)", "\r");
         road.Say("What is your areacode?", "\r");
         road.Say("<WAITING> Please press enter.", "\r");
         road.Say("<WAITING> Please press enter to continue.", "\r");
         SpoilRecordWhen(road, "Phone number check has been completed!");
       },
       {::testing::AllOf(StartsWith("  !!! Lock-out NOT saved at 12:0"),
                         ::testing::EndsWith(": the user keeps his old record despite a bad "
                                             "phone number. !!!"))},
       {"  User locked off system at"},
       {},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    c.script(road);
    road.RunSession();

    std::vector<std::string> events = road.Events();
    ASSERT_GE(events.size(), c.last_events.size() + 1);
    const std::size_t at = events.size() - c.last_events.size() - 1;
    EXPECT_EQ(events[at], kUnable);
    for (std::size_t i = 0; i < c.last_events.size(); ++i)
      EXPECT_THAT(events[at + 1 + i], c.last_events[i]);
    for (const auto& line : c.never_logged) EXPECT_THAT(events, Not(Contains(StartsWith(line))));
    for (const auto& text : c.caller_sees) EXPECT_EQ(road.TimesSeen(text), 1) << text;
    for (const auto& text : c.caller_never_sees) EXPECT_EQ(road.TimesSeen(text), 0) << text;
    EXPECT_EQ(road.modem().Carrier(), c.carrier_after);
    EXPECT_TRUE(fs::is_directory(road.folder / "EXITINFO.BBS"));
    const auto log = road.LogLines();
    EXPECT_THAT(log[log.size() - 3], HasSubstr("CS SESSION ENDS."));
  }
}

// A fault of the door itself, thrown from deep inside a prompt's wait: the session still
// ends in order, with the reason in the log, the caller on line and the record untouched.
TEST(InternalError, IsLoggedAndTheSessionEndsInOrder) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"runtime error", [] { throw std::runtime_error("dial table\r\nbroken"); },
       "  !!! Internal error: dial table^M^Jbroken !!!"},
      {"out of memory", [] { throw std::bad_alloc(); }, "  !!! Internal error: std::bad_alloc !!!"},
      {"not a standard exception", [] { throw 42; }, "  !!! Internal error: unknown exception !!!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.Whenever([&road, &c] {
      if (!road.caller().Shows("Do you want to continue? (Y/n)")) return false;
      c.fail();
      return true;
    });
    road.RunSession();

    const auto log = road.LogLines();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[log.size() - 4], c.logged);
    EXPECT_THAT(log[log.size() - 3], HasSubstr(" CS SESSION ENDS."));
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
    EXPECT_TRUE(road.modem().Carrier());
    EXPECT_TRUE(road.world().sim.screen.Text().find("Call-Sentinel 1.2") != std::string::npos);
  }
}

// The validated road, run again and again with the caller hanging up at the door's 1st, 2nd,
// ... wait, until every wait before the session's end has had its turn. Once the door asks
// him to disconnect for the call-back, hanging up is what he is meant to do: from there on
// the caller drops the call-back instead, as soon as it connects. Every run must end in
// order, with the abnormal-exit line, the record untouched unless the road had already
// written it, and soon after the hang-up.
TEST(CarrierDropSweep, EveryWaitOfTheValidatedRoadEndsInOrder) {
  const auto script = [](RoadRig& road) {
    road.AnswerBriefing();
    road.Dials({sim::DialOutcome::Connect("CONNECT 2400")});
    road.AnswerPasswords();
  };
  // The whole road once: its waits, the first one that finds the record written, and the
  // session end's own wait (the settle notice), where the sweep stops.
  RoadRig full;
  script(full);
  int written_from = 0, end_wait = 0;
  full.world().clock.on_wait = [&](int n) {
    if (written_from == 0 && full.ExitInfoFile() != full.original_exit_info) written_from = n;
    if (end_wait == 0 &&
        full.world().sim.screen.Text().find("Allowing port to settle") != std::string::npos)
      end_wait = n;
  };
  full.RunSession();
  ASSERT_THAT(full.Events(), Contains("  User's record has been updated to reflect validation."));
  ASSERT_GT(written_from, 0);
  ASSERT_GT(end_wait, written_from);
  const std::string validated = full.ExitInfoFile();

  double longest = 0;
  for (int n = 1; n < end_wait; ++n) {
    SCOPED_TRACE("caller hangs up at wait " + std::to_string(n));
    RoadRig road;
    script(road);
    double hung_up_at = -1;
    enum { kNo, kAfterThisCall, kAtTheNextCall } due = kNo;
    std::string seen_last;  // the caller's screen when he hung up
    const auto hang_up = [&road, &hung_up_at, &seen_last] {
      road.modem().PeerHangsUp();
      hung_up_at = road.world().sim.clock.Now();
      seen_last = road.caller().Text();
    };
    road.world().clock.on_wait = [&](int w) {
      if (w != n) return;
      const bool told_to_disconnect =
          road.Seen().find("to disconnect & verify") != std::string::npos;
      const bool called_back = !road.modem().Dials().empty();
      if (!told_to_disconnect || (called_back && road.modem().Carrier()))
        hang_up();
      else
        due = called_back ? kAtTheNextCall : kAfterThisCall;
    };
    road.Whenever([&] {
      if (due == kAfterThisCall && !road.modem().Carrier()) due = kAtTheNextCall;
      if (due != kAtTheNextCall || !road.modem().Carrier()) return false;
      hang_up();
      return true;
    });
    road.RunSession();

    if (hung_up_at < 0) {
      ADD_FAILURE() << "the caller never hung up";
      continue;
    }
    SCOPED_TRACE("the caller's screen then:\n" + seen_last);
    const std::vector<std::string> events = road.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_THAT(events.back(), StartsWith("  CARRIER LOST! Abnormal exit at "));
    const auto log = road.LogLines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_THAT(log[log.size() - 3], HasSubstr(" CS SESSION ENDS."));
    EXPECT_EQ(road.ExitInfoFile() == validated, n >= written_from);
    if (n < written_from) {
      EXPECT_TRUE(road.ExitInfoFile() == road.original_exit_info);
    }
    const double took = road.world().sim.clock.Now() - hung_up_at;
    longest = std::max(longest, took);
    EXPECT_LE(took, kLongestEndAfterHangUp);
  }
  std::printf("carrier-drop sweep: %d runs, longest end after the hang-up %.1f s\n", end_wait - 1,
              longest);
}

}  // namespace
}  // namespace cs::testing
