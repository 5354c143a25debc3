/*
 * Tests MakeDialDecision, which takes the door, the caller's number and a dial control usage, and
 * either returns a DialDecision or stops the session. The DialDecision holds the number to dial,
 * whether the call is long distance, and the usage that applies afterwards. Each table row sets up
 * a fresh SimDoor at a given hour, with LD and toll settings and windows, and an optional
 * csphone.ctl. It puts the caller on the line with scripted answers and runs the call inside Ends,
 * so a SessionStop counts as the session ending. The decision fields are checked only when the
 * session went on; every row checks the texts shown in order, texts never shown, and the exact log
 * events.
 */
#include "door/dialing/dial_decision.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/door/dialing/dialing_fixture.h"

namespace cs {
namespace {

// The question asked when no control file settles the number; most caller scripts wait for this
// text before typing their answer.
const std::string kCouldBe =
    "  COULD this be a toll or long distance call? (i.e. 1 + number) (N/y)";
// The toll question raised by ?TC and ?TA lines in the file; it quotes only the exchange and line
// of kN, not its area code.
const std::string kToll = "  We'll be dialing 555-1234. Is this a toll call? (N/y):";
const std::string kGuess = "  Guess what! The sysop will make this call!";
const std::string kReturning = "  Returning you to The Name of the BBS. Please try again!";
const std::string kLeaveComment =
    "  Please leave a comment to the sysop. He'll take care of your validation.";
const std::string kLdHours = "  Long distance or toll calls made only from 23:00 to 6:00 daily.";
const std::string kTollHours = "  Toll calls are made only from 23:00 to 6:00 daily.";
const std::string kOutOfRange = "  Your number is NOT within the dialing range of this BBS.";

// Log events, compared with t.Events() as a whole list, so a row's log must name every event in
// the order it was written.
const std::string kOverrideLog =
    "  CSPHONE.CTL has overridden LD/toll hour prompting and checking.";
const std::string kLdDuringLog =
    "  User has requested to make a long distance call during LD hours.";
const std::string kLdOutLog = "  User has requested to make a long distance call out of LD hours.";
const std::string kTollDuringLog = "  User has requested to make a toll call during toll hours.";
const std::string kTollOutLog = "  User has requested to make a toll call out of toll hours.";
const std::string kAbsoluteLog =
    "  User's number did not check while CS was operating under ABSOLUTE mode.";
const std::string kTerminatingLog = "  Terminating session as a result.";

const std::string kN = "314-555-1234";  // in the system's own area code
// An area code other than the system's, for the rows where the number should come out long
// distance.
const std::string kFar = "816-555-1234";

// One row of the table: every field defaults to the common setup, so a row sets only what differs,
// and its designated initializers must keep the order of the declarations.
struct DecisionCase {
  const char* name;
  // The sections below use 0 for no control file, 1 for Partial Control and 2 for Absolute
  // Control; DialControlUsageOf turns the integer into the enum.
  int usage = 0;                                   // DialControlUsage
  std::optional<std::string> file = std::nullopt;  // CSPHONE.CTL
  std::string number = kN;
  // A fraction gives minutes: 5 + 59.0 / 60 is 5:59, one minute before the default end hour of 6.
  double hour = 14;             // time of day in hours
  bool ld = true, toll = true;  // LongDistance, TollCalling
  // The defaults match the settings' own 23-to-6 windows; a start of 0 and end of 25 stands for a
  // released weekend.
  int ld_start = 23, ld_end = 6, toll_start = 23, toll_end = 6;
  // Pairs of text to wait for and keys to type; an empty key string drops the carrier instead of
  // typing.
  std::vector<std::pair<std::string, std::string>> caller = {};
  // Whether MakeDialDecision is expected to stop the session; when true, dial, ld_call and
  // usage_after are not checked.
  bool ends = false;
  std::string dial = "";
  bool ld_call = false;
  // Texts that must appear in this order in what the caller saw; not_shown texts must appear zero
  // times.
  std::vector<std::string> shown = {};
  std::vector<std::string> not_shown = {};
  std::vector<std::string> log = {};
  int usage_after = -1;  // -1: unchanged
};

TEST(MakeDialDecision, ControlFileRulesAndRefusals) {
  // Rows to note: "EXT at any hour" dials long distance at 14:00 with no hours event logged. "A
  // trailing blank" in " 555 " makes the file miss, so the question is asked and nothing is
  // logged. "Long distance at 6:00" is refused because the end hour is outside the window.
  // Absolute with a deciding file leaves usage at Partial. Rows with no caller step leave the
  // caller silent and expect the session to end.
  const DecisionCase cases[] = {
      // Partial Control with a file that knows the number.
      {.name = "local by the file",
       .usage = 1,
       .file = "314\r\n 555\r\n",
       .dial = "555-1234",
       .shown = {kGuess},
       .not_shown = {kCouldBe},
       .log = {kOverrideLog}},
      {.name = "1+# by the file",
       .usage = 1,
       .file = "1+#\r\n314\r\n 555\r\n",
       .dial = "1-555-1234",
       .log = {kOverrideLog}},
      {.name = "EXT at any hour",
       .usage = 1,
       .file = "EXT\r\n314\r\n 555\r\n",
       .dial = "1-314-555-1234",
       .ld_call = true,
       .log = {kOverrideLog}},
      {.name = "LON before ALL",
       .usage = 1,
       .file = "LON\r\nALL\r\n 555\r\n",
       .number = kFar,
       .dial = "1-816-555-1234",
       .ld_call = true,
       .log = {kOverrideLog}},
      {.name = "an exchange before any context",
       .usage = 1,
       .file = " 555\r\n",
       .number = kFar,
       .dial = "555-1234",
       .log = {kOverrideLog}},
      {.name = "a trailing blank falls back to the question",
       .usage = 1,
       .file = "314\r\n 555 \r\n",
       .caller = {{kCouldBe, "\r"}},
       .dial = "555-1234",
       .shown = {kCouldBe},
       .not_shown = {kGuess}},
      {.name = "no file under Partial asks",
       .usage = 1,
       .number = kFar,
       .hour = 23,
       .caller = {{kCouldBe, "y"}},
       .dial = "1-816-555-1234",
       .ld_call = true,
       .log = {kLdDuringLog}},
      {.name = "?TC yes",
       .usage = 1,
       .file = "?TC\r\n314\r\n 555\r\n",
       .caller = {{kToll, "Y"}},
       .dial = "1-555-1234",
       .ld_call = true,
       .log = {kOverrideLog}},
      {.name = "?TA no",
       .usage = 1,
       .file = "?TA\r\n314\r\n ANY\r\n",
       .caller = {{kToll, "\r"}},
       .dial = "555-1234",
       .shown = {kGuess},
       .log = {kOverrideLog}},
      {.name = "?TA yes outside the toll hours",
       .usage = 1,
       .file = "?TA\r\n314\r\n ANY\r\n",
       .caller = {{kToll, "Y"}},
       .ends = true,
       .shown = {kToll, kTollHours, kReturning},
       .not_shown = {kCouldBe, kGuess},
       .log = {kTollOutLog},
       .usage_after = 1},
      {.name = "?TA yes inside the toll hours",
       .usage = 1,
       .file = "?TA\r\n314\r\n ANY\r\n",
       .hour = 23.5,
       .caller = {{kToll, "y"}},
       .dial = "1-555-1234",
       .ld_call = true,
       .not_shown = {kCouldBe, kGuess},
       .log = {kTollDuringLog}},
      {.name = "no answer to the toll question",
       .usage = 1,
       .file = "?TC\r\n314\r\n 555\r\n",
       .ends = true,
       .shown = {kToll}},
      // Absolute Control.
      {.name = "Absolute without a file",
       .usage = 2,
       .ends = true,
       .shown = {kOutOfRange,
                 "  Please leave a comment to the sysop and he will take care of your validation",
                 "  personally. We regret the inconvienance."},
       .not_shown = {kCouldBe},
       .log = {kAbsoluteLog, kTerminatingLog}},
      {.name = "Absolute, the file knows nothing",
       .usage = 2,
       .file = "816\r\n 555\r\n",
       .ends = true,
       .shown = {kOutOfRange},
       .log = {kAbsoluteLog, kTerminatingLog}},
      {.name = "Absolute, the file decides",
       .usage = 2,
       .file = "314\r\n 555\r\n",
       .dial = "555-1234",
       .log = {kOverrideLog},
       .usage_after = 1},
      {.name = "LOF outside the LD hours",
       .usage = 2,
       .file = "LOF\r\n816\r\n 555\r\n",
       .number = kFar,
       .ends = true,
       .shown = {kLdHours, kReturning},
       .log = {kLdOutLog}},
      {.name = "LOF without long distance",
       .usage = 2,
       .file = "LOF\r\n816\r\n 555\r\n",
       .number = kFar,
       .ld = false,
       .ends = true,
       .shown = {"  In order to cut costs, this system doesn't make calls to your area code. ",
                 kLeaveComment, kReturning},
       .log = {kLdOutLog}},
      {.name = "LOF inside the LD hours",
       .usage = 2,
       .file = "LOF\r\n816\r\n 555\r\n",
       .number = kFar,
       .hour = 23,
       .dial = "1-816-555-1234",
       .ld_call = true,
       .log = {kLdDuringLog, kOverrideLog},
       .usage_after = 1},
      // No control file: the caller's answer and the hour windows.
      {.name = "the file is never read without control",
       .usage = 0,
       .file = "314\r\n 555\r\n",
       .caller = {{kCouldBe, "\r"}},
       .dial = "555-1234",
       .not_shown = {kGuess}},
      {.name = "N is local",
       .usage = 0,
       .number = kFar,
       .caller = {{kCouldBe, "n"}},
       .dial = "555-1234"},
      {.name = "long distance at 22:00",
       .usage = 0,
       .number = kFar,
       .hour = 22,
       .caller = {{kCouldBe, "Y"}},
       .ends = true,
       .shown = {kLdHours, kReturning},
       .log = {kLdOutLog}},
      {.name = "long distance at 23:00",
       .usage = 0,
       .number = kFar,
       .hour = 23,
       .caller = {{kCouldBe, "Y"}},
       .dial = "1-816-555-1234",
       .ld_call = true,
       .log = {kLdDuringLog}},
      {.name = "long distance at 5:59",
       .usage = 0,
       .number = kFar,
       .hour = 5 + 59.0 / 60,
       .caller = {{kCouldBe, "Y"}},
       .dial = "1-816-555-1234",
       .ld_call = true,
       .log = {kLdDuringLog}},
      {.name = "long distance at 6:00",
       .usage = 0,
       .number = kFar,
       .hour = 6,
       .caller = {{kCouldBe, "Y"}},
       .ends = true,
       .log = {kLdOutLog}},
      {.name = "no long distance calls",
       .usage = 0,
       .number = kFar,
       .hour = 23,
       .ld = false,
       .caller = {{kCouldBe, "Y"}},
       .ends = true,
       .shown = {"  In order to cut costs, this system doesn't make long distance calls. ",
                 kLeaveComment, kReturning},
       .log = {kLdOutLog}},
      {.name = "toll call at 14:00",
       .usage = 0,
       .caller = {{kCouldBe, "Y"}},
       .ends = true,
       .shown = {kTollHours, kReturning},
       .log = {kTollOutLog}},
      {.name = "toll call at 23:00",
       .usage = 0,
       .hour = 23,
       .caller = {{kCouldBe, "Y"}},
       .dial = "1-555-1234",
       .ld_call = true,
       .log = {kTollDuringLog}},
      {.name = "no toll calls",
       .usage = 0,
       .hour = 23,
       .toll = false,
       .caller = {{kCouldBe, "Y"}},
       .ends = true,
       .shown = {"  In order to cut costs, this system doesn't make toll calls. ", kLeaveComment},
       .log = {kTollOutLog}},
      {.name = "released weekend, long distance",
       .usage = 0,
       .number = kFar,
       .ld_start = 0,
       .ld_end = 25,
       .caller = {{kCouldBe, "Y"}},
       .dial = "1-816-555-1234",
       .ld_call = true,
       .log = {kLdDuringLog}},
      {.name = "released weekend, toll",
       .usage = 0,
       .toll_start = 0,
       .toll_end = 25,
       .caller = {{kCouldBe, "Y"}},
       .dial = "1-555-1234",
       .ld_call = true,
       .log = {kTollDuringLog}},
      {.name = "a window to the end of the day",
       .usage = 0,
       .number = kFar,
       .ld_start = 20,
       .ld_end = 25,
       .caller = {{kCouldBe, "Y"}},
       .ends = true,
       .shown = {"  Long distance or toll calls made only from 20:00 to 24:00 daily."},
       .log = {kLdOutLog}},
      {.name = "no answer to the could-be question", .usage = 0, .ends = true, .shown = {kCouldBe}},
      {.name = "carrier lost at the could-be question",
       .usage = 0,
       .caller = {{kCouldBe, ""}},
       .ends = true},
  };
  // Each row builds its own SimDoor, so the clock, the serial output, the folder and cs.log never
  // carry over between rows.
  for (const auto& c : cases) {
    // The start time is in seconds: hour 23.5 gives 84600, and 5:59 gives 21540.
    testing::SimDoor t(c.hour * 3600);
    // SimDoor already derived cfg from the default settings; the row's values are written over
    // those derived fields, not over door.settings.
    WorkingSettings& cfg = t.door.cfg;
    cfg.LongDistance = c.ld;
    cfg.TollCalling = c.toll;
    cfg.LdStartHour = c.ld_start;
    cfg.LdEndHour = c.ld_end;
    cfg.TollStartHour = c.toll_start;
    cfg.TollEndHour = c.toll_end;
    if (c.file) t.Write("csphone.ctl", *c.file);  // found without regard to case
    // Puts the caller on the serial line, so prompts go where Seen() and the scripted caller read
    // them.
    t.Remote();
    // Starts the per-tick watcher even for an empty script; with no steps it types nothing.
    t.Caller(c.caller);

    // Default-constructed first so it exists when the call throws and the fields are never set.
    DialDecision decision;
    EXPECT_EQ(t.Ends([&] {
      decision = MakeDialDecision(t.door, c.number, setting::DialControlUsageOf(c.usage));
    }),
              c.ends)
        << c.name;
    // The decision is only meaningful when MakeDialDecision returned instead of stopping the
    // session.
    if (!c.ends) {
      EXPECT_EQ(decision.dial_number, c.dial) << c.name;
      EXPECT_EQ(decision.long_distance_call, c.ld_call) << c.name;
      // usage_after of -1 means the usage is expected unchanged; "Absolute, the file decides"
      // expects 2 to become 1.
      EXPECT_EQ(decision.dial_control_usage,
                setting::DialControlUsageOf(c.usage_after < 0 ? c.usage : c.usage_after))
          << c.name;
    }
    const std::string seen = t.Seen();
    // An empty result means every text in shown was found, each after the previous one.
    EXPECT_EQ(testing::FirstNotSeenInOrder(seen, c.shown), "") << c.name;
    for (const auto& text : c.not_shown) EXPECT_EQ(t.TimesSeen(text), 0) << c.name << ": " << text;
    // An exact match, so a row with an empty log expects no events at all.
    EXPECT_EQ(t.Events(), c.log) << c.name;
  }
}

// Checks that a refusal waits two seconds before the session stops. With no file under Absolute
// Control, the number is refused, and the caller stays local here.
TEST(MakeDialDecision, ARefusalGivesTheCallerTwoSecondsToRead) {
  testing::SimDoor t(14 * 3600);
  EXPECT_TRUE(t.Ends([&] { MakeDialDecision(t.door, kN, setting::DialControlUsage::Absolute); }));
  // Starting at 50400 seconds, the clock must stand at exactly 50402, so the refusal adds no other
  // delay.
  EXPECT_DOUBLE_EQ(t.sim.clock.Now(), 14 * 3600 + 2.0);
}

}  // namespace
}  // namespace cs
