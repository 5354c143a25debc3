/*
 * Tests CompletePhoneNumbers, which checks a caller's data and voice numbers and asks for what is
 * missing. Each case drives a simulated remote door with a script of (text seen, reply) pairs. It
 * then checks the numbers returned, the texts on the caller's screen in order, and the logged
 * events. A seven-digit number is offered an area code with a default. Other incomplete forms are
 * asked again in three parts (area code, prefix, last four), and a closing press-ENTER wait ends
 * each correction.
 */
#include <gtest/gtest.h>

#include "door/dialing/phone_number.h"
#include "tests/door/dialing/dialing_fixture.h"
#include "tests/support/prompts.h"

namespace cs {
namespace {

using Script = std::vector<std::pair<std::string, std::string>>;

// The questions end at "(" so a test can append the default shown in the field, as in kAreaQ +
// "314)".
const std::string kAreaQ = std::string("  ") + testing::prompt::kAreaCode + " (";
const std::string kPrefixQ = "  What is your dialing prefix? (";
const std::string kFourQ = "  And what are the last four numbers? (";
const std::string kEnterQ = std::string("  ") + testing::prompt::kPressEnter;

// shown must appear in order, log must match exactly, and no text in not_shown may appear
// anywhere.
struct CaptureCase {
  const char* name;
  std::string data, voice;
  Script caller;
  std::string data_after, voice_after;
  std::vector<std::string> shown;  // in this order on the caller's screen
  std::vector<std::string> log;
  std::vector<std::string> not_shown = {};
};

TEST(CompletePhoneNumbers, TheCallersAnswers) {
  // Three backspaces erase the offered default "314" before "816" is typed. "0000000" has seven
  // digits but is reported as Zeroed and asked again in three parts, with blank defaults of three
  // and four positions. Only the area-code path writes a log line. In the last case both numbers
  // have the length of a valid form but not its digits, so neither gets the "indicates" message.
  const CaptureCase cases[] = {
      {"complete numbers are left alone",
       "3145551234",
       "8165559999",
       {},
       "3145551234",
       "8165559999",
       {},
       {}},
      {"seven digits get the area code",
       "5551234",
       "3145559999",
       {{kAreaQ, "\r"}, {kEnterQ, "\r"}},
       "3145551234",
       "3145559999",
       {"  The length of your DATA (5551234) phone number indicates",
        "  that you didn't enter your areacode.", kAreaQ + "314)",
        "  Your new DATA phone number of record will be - 314-555-1234"},
       {"  User added areacode. New DATA phone number is 314-555-1234"}},
      {"a voice number gets another area code typed over the default",
       "3145551234",
       "5559999",
       {{kAreaQ, "\b\b\b816\r"}, {kEnterQ, "\r"}},
       "3145551234",
       "8165559999",
       {"  The length of your VOICE (5559999) phone number indicates",
        "  that you failed to enter your areacode.",
        "  Your new VOICE phone number of record will be - 816-555-9999"},
       {"  User added areacode. New VOICE phone number is 816-555-9999."}},
      {"a zero number is asked again in three parts",
       "0000000",
       "3145559999",
       {{kAreaQ, "\r"}, {kPrefixQ, "555\r"}, {kFourQ, "1234\r"}, {kEnterQ, "\r"}},
       "3145551234",
       "3145559999",
       {"  The number that you've provided for your DATA phone number is Zeroed",
        "  This is an incomplete or partial phone number, so we'll start over.", kAreaQ + "314)",
        kPrefixQ + "   )", kFourQ + "    )",
        "  Your new DATA phone number of record will be - 314-555-1234"},
       {}},
      {"a number typed with brackets and blanks is asked again",
       "(314) 5551234",
       "3145559999",
       {{kAreaQ, "\r"}, {kPrefixQ, "555\r"}, {kFourQ, "1234\r"}, {kEnterQ, "\r"}},
       "3145551234",
       "3145559999",
       {"  The number that you've provided for your DATA phone number is (314) 5551234"},
       {}},
      {"both incomplete: data first, then voice, and no area code added afterwards",
       "314555123;",  // ten characters, but not a number the modem may dial
       "555 999",     // seven characters, but not seven digits
       {{kAreaQ, "\r"},
        {kPrefixQ, "555\r"},
        {kFourQ, "1234\r"},
        {kEnterQ, "\r"},
        {kAreaQ, "\b\b\b816\r"},
        {kPrefixQ, "555\r"},
        {kFourQ, "9999\r"},
        {kEnterQ, "\r"}},
       "3145551234",
       "8165559999",
       {"provided for your DATA phone number is 314555123;",
        "provided for your VOICE phone number is 555 999"},
       {},
       {"indicates"}},
  };
  // A fresh simulated door per case keeps the screens and logs apart; Ends reports whether the
  // call ended the session.
  for (const auto& c : cases) {
    testing::SimDoor t;
    t.Remote();
    t.Caller(c.caller);
    PhoneNumbers numbers{c.data, c.voice};
    EXPECT_FALSE(t.Ends([&] { numbers = CompletePhoneNumbers(t.door, numbers); })) << c.name;
    EXPECT_EQ(numbers.data_number, c.data_after) << c.name;
    EXPECT_EQ(numbers.voice_number, c.voice_after) << c.name;
    const std::string seen = t.Seen();
    std::size_t at = 0;
    // Searching from just past the previous match makes the order of shown part of the check.
    for (const auto& text : c.shown) {
      const std::size_t found = seen.find(text, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << text;
      if (found != std::string::npos) at = found + text.size();
    }
    // With nothing to answer, the door must send nothing at all.
    if (c.caller.empty()) {
      EXPECT_EQ(seen, "") << c.name;
    }
    EXPECT_EQ(t.Events(), c.log) << c.name;
    for (const auto& text : c.not_shown) EXPECT_EQ(t.TimesSeen(text), 0) << c.name << ": " << text;
  }
}

TEST(CompletePhoneNumbers, UnfinishedAnswersAreAskedAgain) {
  testing::SimDoor t;
  t.Remote();
  // ENTER on the untouched prefix (three blanks); a last four with one position left blank.
  t.Caller({{kAreaQ, "\r"},
            {kPrefixQ, "\r"},
            {kPrefixQ, "555\r"},
            {kFourQ, "123\r"},
            {kFourQ, "1234\r"},
            {kEnterQ, "\r"}});
  // "Zeroed" is a text, not digits, so it takes the three-part path.
  PhoneNumbers numbers{"Zeroed", "3145559999"};
  EXPECT_FALSE(t.Ends([&] { numbers = CompletePhoneNumbers(t.door, numbers); }));
  EXPECT_EQ(numbers.data_number, "3145551234");
  EXPECT_EQ(t.TimesSeen(kAreaQ), 1);
  EXPECT_EQ(t.TimesSeen(kPrefixQ), 2);
  EXPECT_EQ(t.TimesSeen(kFourQ), 2);
  // The refused answer comes back with the default in the field.
  EXPECT_EQ(t.TimesSeen(kFourQ + "    )"), 2);
}

TEST(CompletePhoneNumbers, AnAreaCodeSettingOfOtherThanThreeDigitsIsNotOffered) {
  // Each of these settings is too short, too long, not digits, or padded with a blank, and each
  // yields three blanks.
  for (const std::string area : {"31", "3145", "", "abc", "31 ", " 314"}) {
    testing::SimDoor t;
    t.door.cfg.AreaCode = area;
    EXPECT_EQ(AreaCodeDefault(t.door), "   ") << '"' << area << '"';
  }
  testing::SimDoor t;
  t.door.cfg.AreaCode = "31";
  t.Remote();
  // ENTER on the empty field is refused; the caller then types his area code.
  t.Caller({{kAreaQ, "\r"}, {kAreaQ, "314\r"}, {kEnterQ, "\r"}});
  PhoneNumbers numbers{"5551234", "3145559999"};
  EXPECT_FALSE(t.Ends([&] { numbers = CompletePhoneNumbers(t.door, numbers); }));
  EXPECT_EQ(numbers.data_number, "3145551234");
  EXPECT_EQ(t.TimesSeen(kAreaQ + "   )"), 2);
}

TEST(CompletePhoneNumbers, TimeOutOrLostCarrierEndsTheSession) {
  // A script that ends leaves the next wait unanswered; an empty reply drops the carrier, as the
  // case names say.
  const std::pair<const char*, Script> cases[] = {
      {"no ENTER at the closing wait", {{kAreaQ, "\r"}}},
      {"carrier lost at the area code question", {{kAreaQ, ""}}},
      {"carrier lost at the closing wait", {{kAreaQ, "\r"}, {kEnterQ, ""}}},
  };
  for (const auto& [name, script] : cases) {
    testing::SimDoor t;
    t.Remote();
    t.Caller(script);
    PhoneNumbers numbers{"5551234", "3145559999"};
    EXPECT_TRUE(t.Ends([&] { numbers = CompletePhoneNumbers(t.door, numbers); })) << name;
    // The session stop adds no event of its own.
    EXPECT_EQ(t.Events(), std::vector<std::string>{}) << name;  // the stop itself logs nothing
  }
}

TEST(CompletePhoneNumbers, TheSysopCanAnswerForALocalCaller) {
  // The two ENTERs accept the default area code and end the closing wait, and nothing goes to the
  // serial port.
  testing::SimDoor t;  // LocalMode: the local keyboard answers
  t.sim.keyboard.Type("\r\r");
  PhoneNumbers numbers{"5551234", "3145559999"};
  EXPECT_FALSE(t.Ends([&] { numbers = CompletePhoneNumbers(t.door, numbers); }));
  EXPECT_EQ(numbers.data_number, "3145551234");
  EXPECT_EQ(t.sim.serial.Sent(), "");
}

}  // namespace
}  // namespace cs
