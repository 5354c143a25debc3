/*
 * Scripts whole call-back sessions against the simulated modem and caller, then checks their
 * traces: the log lines, the events, the EXITINFO.BBS bytes, the dial and AT command lists, and
 * what the caller's screen showed. Each test fills in a road with Say, Local, Dials and the Answer
 * helpers before RunSession, which lays the folder out and plays the script. The expectations
 * afterwards are all read from that finished run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "door/bbsfiles/exit_info.h"
#include "tests/scenario/scenario.h"

namespace cs::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The seven-digit data number gets the system's area code for the record, yet the dial string
// keeps the seven digits, so a local number is dialed without its area code.
TEST_F(Road, LocalCallerWithSevenDigitNumberIsCalledBackAndValidated) {
  folder.Write("CSWELCUM.ANS", "\x1b[1;33mWelcome to the test board!\x1b[0m\r\nPress ENTER\r\n");
  // Say steps match in order, so this ENTER answers the welcome file's own prompt before the
  // briefing answers begin.
  Say("Press ENTER", "\r");
  AnswerBriefing();
  Dials({sim::DialOutcome::Connect("CONNECT 2400")});
  AnswerPasswords();
  RunSession();

  const auto log = LogLines();
  // Checked first so the fixed indices below, up to log[3] and log.size() - 3, stay inside the
  // vector.
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log[0], "Call Sentinel LOG CREATED AT 12:00:00 on 12-10-1990.");
  EXPECT_EQ(log[3], "12:00:00 12-10-1990 CS SESSION START, JOHN CALLER online.");
  EXPECT_THAT(Events(),
              ElementsAre("  Connect speed from BBS - 2400 baud.", "  Welcome file sent.",
                          "  User added areacode. New DATA phone number is 314-555-1234",
                          "  User opted to disconnect and begin verification at 555-1234.",
                          "  Calling 555-1234", "  Successful session. User has been validated.",
                          "  User's record has been updated to reflect validation."));
  // A session ends with the end line followed by two lines holding a single blank.
  EXPECT_THAT(log[log.size() - 3], HasSubstr(" 12-10-1990 CS SESSION ENDS."));
  EXPECT_EQ(log[log.size() - 2], " ");
  EXPECT_EQ(log.back(), " ");

  // Start from the bytes the BBS left and patch only the fields the door should change; any other
  // changed byte makes the comparison fail. Phone fields are length-prefixed and 12 wide, so
  // "314-555-1234" fills them exactly.
  std::string expected = original_exit_info;
  PatchText(expected, ExitInfoRecord::kDataPhone, "314-555-1234", 12);
  PatchText(expected, ExitInfoRecord::kVoicePhone, "314-555-9876", 12);
  // The caller came in at level 10 and leaves at 20.
  PatchU16(expected, ExitInfoRecord::kSecurityLevel, 20);
  EXPECT_EQ(ExitInfoFile(), expected);

  EXPECT_EQ(modem().Dials(), std::vector<std::string>{"T555-1234"});
  EXPECT_THAT(modem().Commands(), ::testing::Contains("AT&D3&C1Q0V1E0S7=50M1"));
  EXPECT_TRUE(modem().Carrier());  // the BBS goes on with the same call
  EXPECT_TRUE(caller().Shows("  This is The Test Board calling for JOHN CALLER."));
  EXPECT_TRUE(caller().Shows("  Returning to The Test Board . . . .."));
  // The log-on password never travels back in clear.
  EXPECT_THAT(Seen(), Not(HasSubstr("secret")));
  // AnswerPasswords types the log-on password in lower case; the door echoes asterisks in its
  // place.
  EXPECT_THAT(Seen(), HasSubstr("******"));
}

TEST_F(Road, LongDistanceCallerIsValidatedAndHungUpOn) {
  time_of_day = 23 * 3600.0 + 15 * 60;  // inside the long-distance hours 23 to 6
  // With data equal to voice there is only one number, so the question of which number to call
  // never comes up.
  caller_record.data = caller_record.voice = "816-555-1234";
  AnswerBriefing("y");
  Dials({sim::DialOutcome::Connect("CONNECT 2400")});
  AnswerPasswords();
  RunSession();

  EXPECT_THAT(
      Events(),
      ElementsAre("  Connect speed from BBS - 2400 baud.",
                  "  User has requested to make a long distance call during LD hours.",
                  "  User opted to disconnect and begin verification at 1-816-555-1234.",
                  "  Calling 1-816-555-1234", "  Successful session. User has been validated.",
                  "  User's record has been updated to reflect validation."));
  std::string expected = original_exit_info;
  // Only the level changes, because the data number already carries its area code.
  PatchU16(expected, ExitInfoRecord::kSecurityLevel, 20);
  EXPECT_EQ(ExitInfoFile(), expected);

  EXPECT_EQ(TimesSeen("Which of these numbers"), 0);  // one number: nothing to choose
  EXPECT_EQ(TimesSeen("  Long distance dialing hours are in effect at this time."), 1);
  EXPECT_TRUE(caller().Shows("  Call back to enjoy the benefits of being a validated user."));
  EXPECT_TRUE(caller().Shows("  Please disconnect now."));
  // Unlike the local call-back, the door drops the line after validating, and the caller must call
  // in again.
  EXPECT_FALSE(modem().Carrier());
}

// A caller at the console sees everything up to the point where the door would hang up; the
// level that returns a remote caller at once does not stop him.
TEST_F(Road, LocalSessionEndsAtTheLocalStop) {
  // Speed "0" makes this a console session. Level 20 would return a remote caller at once (see the
  // next test), yet here the questionnaire runs in full.
  caller_record.baud = "0";
  caller_record.security = "20";
  Local("Do you want to continue? (Y/n)", 13);
  Local("What is your areacode?", 13);
  Local("<WAITING> Please press enter.", 13);
  Local("<WAITING> Please press enter to continue.", 13);
  Local("<WAITING> Please press enter to continue.", 13);
  Local("simulation of the ATA command (Y,n):", 'n');
  // Choosing 2 verifies at the voice number 555-9876 instead of the data number.
  Local("Which of these numbers shall I call? (1 or 2):", '2');
  Local("COULD this be a toll or long distance call?", 13);
  Local("<WAITING> Please press enter.", 13);
  Local("Press ENTER to disconnect & verify, A to abort (CR, a):", 13);
  Local("(Press any key)", 'x');
  RunSession();

  EXPECT_THAT(Events(),
              ElementsAre("  Connect speed from BBS - 0 baud.",
                          "  User added areacode. New DATA phone number is 314-555-1234",
                          "  User opted to disconnect and begin verification at 555-9876."));
  EXPECT_EQ(ExitInfoFile(), original_exit_info);
  // No port is opened and no modem command is sent, because everything goes through the local
  // keyboard and screen.
  EXPECT_TRUE(world().sim.serial.Opens().empty());
  EXPECT_TRUE(modem().Commands().empty());
  // Every scripted key was taken, so the script matched each prompt.
  EXPECT_EQ(world().sim.keyboard.Empty(), true);
}

TEST_F(Road, AlreadyValidatedCallerIsReturnedUnlessHeIsTheSysop) {
  struct Case {
    std::string security;
    bool returned;
  };
  // Levels 20 and 500 are returned at once; 19 is below validated, and 1000 is the sysop, so both
  // go on into the session.
  for (const Case& c :
       {Case{"20", true}, Case{"500", true}, Case{"19", false}, Case{"1000", false}}) {
    SCOPED_TRACE(c.security);
    // A fresh rig for each case, so one case's folder, modem and log cannot leak into the next.
    RoadRig road;
    road.caller_record.security = c.security;
    road.HangUpWhen("Do you want to continue? (Y/n)");
    road.RunSession();
    EXPECT_EQ(road.caller().Shows("  You are already a validated user of The Test Board."),
              c.returned);
    EXPECT_EQ(road.caller().Shows("  Returning you to the BBS . . . .."), c.returned);
    // A returned caller leaves no session-start lines, only the end.
    const auto log = road.LogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                              return l.find("CS SESSION START") != std::string::npos;
                            }),
              c.returned ? 0 : 1);
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
  }
}

}  // namespace
}  // namespace cs::testing
