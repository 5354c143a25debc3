/*
 * Runs scripted caller sessions and checks which road each one takes. The roads covered are the
 * screen-compatibility test, backing out of the introduction, phone numbers shared with another
 * user, numbers listed in PHONENUM.CTL, and long-distance or toll call-backs. Each test scripts
 * answers to prompts with Say, ends the session with HangUpWhen, runs it, and then checks four
 * things: the logged events, counts of text the caller saw, the exit info file and the modem's
 * dials. Table tests build a fresh RoadRig for each case, while Road tests use the fixture
 * directly. Only the PHONENUM.CTL lockout expects the exit info file to be rewritten.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "door/bbsfiles/exit_info.h"
#include "tests/scenario/scenario.h"

namespace cs::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Event lines are compared whole, including their two leading spaces. kConnect opens every road's
// log, and kAreaCode follows in the roads that answer the areacode prompt with ENTER.
const char* const kConnect = "  Connect speed from BBS - 2400 baud.";
const char* const kAreaCode = "  User added areacode. New DATA phone number is 314-555-1234";

// Whether the bytes hold an ANSI select-graphic-rendition sequence (ESC [ ... m).
bool HasColourCodes(const std::string& bytes) {
  // Steps from one ESC [ to the next. Each match counts only when the run of digits and semicolons
  // after it ends in 'm'. For example, "\x1b[1;33m" counts, but a cursor move such as "\x1b[1;1H"
  // stops at 'H' and does not.
  for (auto at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    auto end = bytes.find_first_not_of("0123456789;", at + 2);
    // end is npos when the digits run to the end of the bytes with no final letter, so a truncated
    // sequence does not count.
    if (end != std::string::npos && bytes[end] == 'm') return true;
  }
  return false;
}

// Only the 24-line ANSI caller skips the relocation test. A 22-line screen, or graphics 0 on a
// 24-line screen, brings the test on, and answering N ends the session there.
TEST(TerminalTest, RunsForShortScreensAndPlainTerminalsOnly) {
  struct Case {
    const char* name;
    int screen_length, graphics;
    std::string answer;  // empty: no test expected
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"trouble on a short screen",
       22,
       1,
       "N",
       {kConnect, "  Prompting/testing user for relocation/screen length compatibility.",
        "  User indicated trouble with ANSI relocation. Terminating."}},
      {"plain terminal, ENTER goes on",
       24,
       0,
       "\r",
       {kConnect, "  Prompting/testing user for relocation/screen length compatibility.",
        "  User opted to continue following ANSI compatibility testing."}},
      {"long ANSI screen: no test", 24, 1, "", {kConnect}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.caller_record.screen_length = c.screen_length;
    road.caller_record.graphics = c.graphics;
    // An answer is scripted only where the test is expected. The hang-up at the introduction's
    // continue prompt stops the cases that get past the test, and the N case never reaches that
    // prompt.
    if (!c.answer.empty()) road.Say("Do you wish to continue? (Y/n):", c.answer);
    road.HangUpWhen("Do you want to continue? (Y/n)");
    road.RunSession();

    std::vector<std::string> events = road.Events();
    // A hang-up can leave a final CARRIER LOST event. It is matched by prefix only and dropped,
    // and only when it is the last event, so the remaining list compares exactly.
    if (!events.empty() && events.back().rfind("  CARRIER LOST!", 0) == 0) events.pop_back();
    EXPECT_EQ(events, c.events);
    // The sentinel line is drawn once per test, so its count also shows whether the test ran at
    // all.
    EXPECT_EQ(road.TimesSeen("CALL-SENTINEL <------- Relocation testing, row 1, col 1."),
              c.answer.empty() ? 0 : 1);
    if (c.answer == "N") {
      // The relocation landed in the top left corner of the caller's screen.
      EXPECT_EQ(road.caller().Row(1), "CALL-SENTINEL <------- Relocation testing, row 1, col 1.");
      EXPECT_TRUE(road.caller().Shows(
          "ANSI relocation/screen lengths. He will validate you with an alternate"));
      EXPECT_EQ(road.TimesSeen("Do you want to continue?"), 0);
    }
    // SGR sequences must reach the caller exactly when graphics is nonzero, so a plain terminal
    // never receives colour codes.
    EXPECT_EQ(HasColourCodes(road.caller().Received()), c.graphics != 0);
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
  }
}

// Answering n at the introduction logs only the connect line and tells the caller that
// verification was ended. The areacode is never asked and nothing is dialled.
TEST_F(Road, CallerBacksOutOfTheIntroduction) {
  Say("Do you want to continue? (Y/n)", "n");
  Say("<WAITING> Please press enter to return to The Test Board.", "\r");
  RunSession();

  EXPECT_THAT(Events(), ElementsAre(kConnect));
  EXPECT_EQ(TimesSeen("  CALL BACK VERIFICATION TERMINATED BY USER."), 1);
  EXPECT_EQ(TimesSeen("  The name of The Test Board's SysOp is Sam Sysop."), 1);
  EXPECT_EQ(TimesSeen("What is your areacode?"), 0);
  EXPECT_EQ(ExitInfoFile(), original_exit_info);
  EXPECT_TRUE(modem().Dials().empty());
}

// The caller's number matches another user's. DupeHandling 0 logs the match and goes on to the
// instructions. Policies 1 and 2 each log their displayed policy and send the caller back. Any
// other value, such as 3, sends the caller back with no policy line.
TEST(Duplicates, EachPolicyOnANumberSharedWithAnotherUser) {
  struct Case {
    std::string policy;
    std::vector<std::string> events;
    bool goes_on;
  };
  const std::string match = "  User's phone number matchs that of MARY OTHER.";
  const std::vector<Case> cases = {
      {"0", {kConnect, kAreaCode, match}, true},
      {"1",
       {kConnect, kAreaCode, match,
        "  User policy #1 (comment from those already verified) displayed."},
       false},
      {"2",
       {kConnect, kAreaCode, match, "  User policy #2 (one caller per household) displayed."},
       false},
      // Any other number sends the caller back as well, with no policy shown.
      {"3", {kConnect, kAreaCode, match}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("DupeHandling " + c.policy);
    RoadRig road;
    road.settings[Setting::DupeHandling] = c.policy;
    // users_bbs holds one other user with number 555-1234, which the caller's number matches once
    // the areacode step is done.
    road.users_bbs = UserRecord("MARY OTHER", "555-1234", "");
    road.Say("Do you want to continue? (Y/n)", "\r");
    road.Say("What is your areacode?", "\r");
    road.Say("<WAITING> Please press enter.", "\r");
    // Only policy 0 goes on to the instructions, where the hang-up ends the session and leaves a
    // CARRIER LOST event. The other policies end at the prompt to return to the board.
    if (c.goes_on) {
      road.Say("<WAITING> Please press enter to continue.", "\r");
      road.HangUpWhen("A BLOCK OF INSTRUCTIONS");
    } else {
      road.Say("<WAITING> Please press enter to return to The Test Board.", "\r");
    }
    road.RunSession();

    std::vector<std::string> events = road.Events();
    if (c.goes_on) {
      ASSERT_FALSE(events.empty());
      EXPECT_THAT(events.back(), StartsWith("  CARRIER LOST!"));
      events.pop_back();
    }
    EXPECT_EQ(events, c.events);
    // The caller is told of the match once, whatever the policy.
    EXPECT_EQ(road.TimesSeen("  Your phone number matches that of another user."), 1);
    EXPECT_EQ(road.TimesSeen("A BLOCK OF INSTRUCTIONS"), c.goes_on ? 1 : 0);
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
  }
}

TEST_F(Road, NumberListedInPhoneNumCtlLocksTheCallerOff) {
  // The file lists "976-" and "555-9876" with CRLF line endings. The caller's voice number
  // 314-555-9876 matches the second entry.
  folder.Write("PHONENUM.CTL", "976-\r\n555-9876\r\n");
  Say("Do you want to continue? (Y/n)", "\r");
  Say("What is your areacode?", "\r");
  Say("<WAITING> Please press enter.", "\r");
  Say("<WAITING> Please press enter to continue.", "\r");
  RunSession();

  // The regex accepts any lockout time from 12:00:00 to 12:09:59.
  EXPECT_THAT(Events(), ElementsAre(kConnect, kAreaCode,
                                    "  !!! User's number (VOICE) matches one in PHONENUM.CTL !!!",
                                    MatchesRegex("  User locked off system at 12:0[0-9]:[0-5][0-9] "
                                                 "due to bad phone number\\.")));
  // The lockout rewrites three fields: the security level becomes 0, and the data and voice phones
  // are written as 12-character fields that include the areacode.
  std::string expected = original_exit_info;
  PatchU16(expected, ExitInfoRecord::kSecurityLevel, 0);
  PatchText(expected, ExitInfoRecord::kDataPhone, "314-555-1234", 12);
  PatchText(expected, ExitInfoRecord::kVoicePhone, "314-555-9876", 12);
  EXPECT_EQ(ExitInfoFile(), expected);
  // The caller is told nothing of it.
  EXPECT_EQ(TimesSeen("PHONENUM"), 0);
  EXPECT_EQ(TimesSeen("A BLOCK OF INSTRUCTIONS"), 0);
  // The carrier stays up, so the caller goes back to the board on line instead of being dropped.
  EXPECT_TRUE(modem().Carrier());  // back to the BBS, on line, at level 0
}

// The caller says his call could be toll or long distance; the hour windows (23 to 6 for
// both) and the settings decide. Calls that are accepted are dialled in their long form; the
// road then ends with the caller missing the call-back.
TEST(CostRules, LongDistanceAndTollCallsRefusedOrAccepted) {
  struct Case {
    const char* name;
    std::string number;
    // A fractional hour gives minutes, so 23.5 is 23:30 and becomes 84600 seconds below. The
    // window runs from 23 to 6, so hours 1 and 23.5 fall inside it and 12 falls outside.
    double hour;
    // "0" refuses long distance at any hour, even 23:30 inside the window.
    std::string long_distance;
    std::string event;
    std::string shown;  // refusal text; empty when the call is made
    std::string dialled;
  };
  const std::vector<Case> cases = {
      {"long distance out of hours", "816-555-1234", 12, "1",
       "  User has requested to make a long distance call out of LD hours.",
       "  Long distance or toll calls made only from 23:00 to 6:00 daily.", ""},
      {"long distance never made", "816-555-1234", 23.5, "0",
       "  User has requested to make a long distance call out of LD hours.",
       "  In order to cut costs, this system doesn't make long distance calls. ", ""},
      {"toll call out of hours", "314-555-1234", 12, "1",
       "  User has requested to make a toll call out of toll hours.",
       "  Toll calls are made only from 23:00 to 6:00 daily.", ""},
      {"long distance in hours", "816-555-1234", 1, "1",
       "  User has requested to make a long distance call during LD hours.", "", "T1-816-555-1234"},
      {"toll call in hours", "314-555-1234", 23.5, "1",
       "  User has requested to make a toll call during toll hours.", "", "T1-555-1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.time_of_day = c.hour * 3600;
    road.settings[Setting::LongDistance] = c.long_distance;
    road.caller_record.data = road.caller_record.voice = c.number;
    road.AnswerBriefing("y");
    if (!c.dialled.empty()) {
      // The simulated modem answers the call-back with CONNECT 2400, and the hang-up at the
      // password prompt then ends the road.
      road.Dials({sim::DialOutcome::Connect("CONNECT 2400")});
      road.HangUpWhen("Enter your SESSION password:");
    }
    road.RunSession();

    std::vector<std::string> expected = {kConnect, c.event};
    if (!c.dialled.empty()) {
      // Drops the leading 'T' from the dialled string, so "T1-816-555-1234" is logged as
      // "1-816-555-1234".
      const std::string number = c.dialled.substr(1);
      expected.push_back("  User opted to disconnect and begin verification at " + number + ".");
      expected.push_back("  Calling " + number);
    }
    std::vector<std::string> events = road.Events();
    // Only accepted calls end with a hang-up, so only then is the last event dropped.
    if (!c.dialled.empty() && !events.empty()) events.pop_back();  // the lost carrier
    EXPECT_EQ(events, expected);
    if (c.shown.empty()) {
      EXPECT_EQ(road.modem().Dials(), std::vector<std::string>{c.dialled});
    } else {
      EXPECT_EQ(road.TimesSeen(c.shown), 1);
      EXPECT_EQ(road.TimesSeen("  Returning you to The Test Board. Please try again!"), 1);
      EXPECT_TRUE(road.modem().Dials().empty());
    }
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
  }
}

}  // namespace
}  // namespace cs::testing
