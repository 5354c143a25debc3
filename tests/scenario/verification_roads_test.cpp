/*
 * Runs the same rigged call-back session many times to check its branches: password retries,
 * carrier loss at a prompt, and the record written after validation. Each table case builds its
 * own RoadRig, plays a script, and compares the event lines and the EXITINFO.BBS bytes. The
 * expected events are built from the shared prefix lines defined at the top.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "door/bbsfiles/exit_info.h"
#include "tests/scenario/scenario.h"

namespace cs::testing {
namespace {

using sim::DialOutcome;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The event lines every call-back road produces before the password stage, in this order.
const char* const kConnect = "  Connect speed from BBS - 2400 baud.";
const char* const kAreaCode = "  User added areacode. New DATA phone number is 314-555-1234";
const char* const kOpted = "  User opted to disconnect and begin verification at 555-1234.";
const char* const kCalling = "  Calling 555-1234";
const char* const kSession = "Enter your SESSION password:";
const char* const kBbs = "Enter your BBS log-on password:";
const char* const kWrong = "Wrong answer. Try again. (Press ENTER)";

// After the call-back: what the caller types at each prompt, and how the session ends.
TEST(Verification, PasswordsWithThreeTriesEach) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> script;
    std::vector<std::string> last_events;
    int wrong_answers;
    bool validated;
  };
  // "{pw}\bX\r" backspaces over the password's last character and types X, and "{pw}\b\r" drops
  // that character. Both are wrong answers. The third failure ends the session without another
  // wrong-answer prompt, so the failing cases see kWrong twice.
  const std::vector<Case> cases = {
      {"session password wrong three times",
       {{kSession, "{pw}\bX\r"},
        {kWrong, "\r"},
        {kSession, "{pw}\b\r"},
        {kWrong, "\r"},
        {kSession, "nonsense\r"}},
       {"  !!! User failed to enter correct session password (3 trys). !!!"},
       2,
       false},
      {"BBS password wrong three times",
       {{kSession, "{pw}\r"},
        {kBbs, " secret\r"},
        {kWrong, "\r"},
        {kBbs, "secre\r"},
        {kWrong, "\r"},
        {kBbs, "secrets\r"}},
       {"  !!! User failed to enter correct BBS password (3 trys). !!!"},
       2,
       false},
      {"one slip in each, then right",
       {{kSession, "{pw}\bX\r"},
        {kWrong, "\r"},
        {kSession, "{pw}\r"},
        {kBbs, "secrat\r"},
        {kWrong, "\r"},
        {kBbs, "SeCrEt\r"}},
       {"  Successful session. User has been validated.",
        "  User's record has been updated to reflect validation."},
       2,
       true},
      {"no ENTER after a wrong answer",
       {{kSession, "{pw}\bX\r"}},
       {"  User timed out on call back. Exiting."},
       1,
       false},
  };
  // A fresh RoadRig per case keeps each session's folder, modem and scripted steps apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.AnswerBriefing();
    road.Dials({DialOutcome::Connect("CONNECT 2400")});
    for (const auto& [shown, typed] : c.script) road.Say(shown, typed);
    road.RunSession();

    // The four prefix events are always there, because the call-back connected before any password
    // was asked.
    std::vector<std::string> expected = {kConnect, kAreaCode, kOpted, kCalling};
    expected.insert(expected.end(), c.last_events.begin(), c.last_events.end());
    std::vector<std::string> events = road.Events();
    // Failed or timed-out cases end with the door hanging up and EXITINFO.BBS byte for byte as it
    // was.
    if (!c.validated) {
      // The door hung up before it ended: nothing was lost, no abnormal-exit line.
      EXPECT_FALSE(road.modem().Carrier());
      EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
    }
    EXPECT_EQ(events, expected);
    EXPECT_EQ(road.TimesSeen(kWrong), c.wrong_answers);
    // "SeCrEt" passing shows that the BBS password is compared without regard to case, while a
    // leading blank or a missing or extra letter fails.
    EXPECT_EQ(road.ExitInfoFile() != road.original_exit_info, c.validated);
  }
}

TEST(CarrierLost, AtAPromptEndsTheSessionWithTheRecordUntouched) {
  struct Case {
    const char* name;
    std::function<void(RoadRig&)> script;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"in the questionnaire",
       [](RoadRig& road) {
         road.Say("Do you want to continue? (Y/n)", "\r");
         road.Say("What is your areacode?", "\r");
         road.Say("<WAITING> Please press enter.", "\r");
         // An empty step types nothing and only waits for this text, so the next steps are matched
         // against what comes after it.
         road.Say("Phone number check has been completed!", "");
         road.Say("<WAITING> Please press enter to continue.", "\r");
         road.Say("<WAITING> Please press enter to continue.", "\r");
         road.Say("simulation of the ATA command (Y,n):", "n");
         // Hanging up at the number choice comes before any dial, so only the connect and
         // area-code events precede the carrier-loss line.
         road.HangUpWhen("Which of these numbers shall I call?");
       },
       {kConnect, kAreaCode}},
      {"at the BBS password after the call-back",
       [](RoadRig& road) {
         road.AnswerBriefing();
         road.Dials({DialOutcome::Connect("CONNECT 2400")});
         road.Say(kSession, "{pw}\r");
         road.HangUpWhen(kBbs);
       },
       {kConnect, kAreaCode, kOpted, kCalling}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    c.script(road);
    road.RunSession();

    std::vector<std::string> events = road.Events();
    // Guards events.back() against an empty vector.
    ASSERT_FALSE(events.empty());
    // The line carries the time of the loss, and every session here starts at 12:00.
    EXPECT_THAT(events.back(), StartsWith("  CARRIER LOST! Abnormal exit at 12:"));
    events.pop_back();
    EXPECT_EQ(events, c.events);
    const auto log = road.LogLines();
    // Even an abnormal exit writes the session-end line, followed by the two blank lines.
    EXPECT_THAT(log[log.size() - 3], HasSubstr("CS SESSION ENDS."));
    EXPECT_EQ(road.ExitInfoFile(), road.original_exit_info);
  }
}

// What a validated caller's record carries away: the level only ever goes up, and the
// configured flags are toggled; pairs that name no flag are skipped.
TEST(RecordUpdate, LevelAndFlags) {
  struct Case {
    const char* name;
    std::string security, alter_flags, pairs;
    std::uint16_t level;                // SecurityLevel written back
    std::array<std::uint8_t, 4> flags;  // from 00 81 FF 10
  };
  // Pairs are a flag set and a flag number, both 1-based. "11" toggles 0x01 in byte 1 and "25"
  // toggles 0x10 in byte 2, so 0x81 becomes 0x91. In "1x5957483", "1x" names no digit pair, "59"
  // and "57" name a fifth set, "48" toggles 0x80 in byte 4 (0x10 becomes 0x90), and the lone "3"
  // is dropped.
  const std::vector<Case> cases = {
      {"new user raised, two flags toggled", "10", "1", "1125", 20, {0x01, 0x91, 0xFF, 0x10}},
      {"a flag named twice toggles back", "10", "1", "1111", 20, {0x00, 0x81, 0xFF, 0x10}},
      {"pairs out of range skipped, odd digit ignored",
       "10",
       "1",
       "1x5957483",
       20,
       {0x00, 0x81, 0xFF, 0x90}},
      {"sysop above the new-user level, flags off",
       "1000",
       "0",
       "1125",
       10,
       {0x00, 0x81, 0xFF, 0x10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoadRig road;
    road.caller_record.security = c.security;
    road.settings[Setting::AlterFlags] = c.alter_flags;
    road.settings[Setting::FlagChangeString] = c.pairs;
    road.AnswerBriefing();
    road.Dials({DialOutcome::Connect("CONNECT 2400")});
    road.AnswerPasswords();
    road.RunSession();

    std::string expected = road.original_exit_info;
    PatchText(expected, ExitInfoRecord::kDataPhone, "314-555-1234", 12);
    PatchU16(expected, ExitInfoRecord::kSecurityLevel, c.level);
    // The four flag bytes are overwritten at kFlags, so any other changed byte still fails the
    // comparison.
    for (int i = 0; i < 4; ++i)
      expected[ExitInfoRecord::kFlags + i] = static_cast<char>(c.flags[i]);
    EXPECT_EQ(road.ExitInfoFile(), expected);
  }
}

}  // namespace
}  // namespace cs::testing
