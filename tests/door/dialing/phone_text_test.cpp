/*
 * Tests the phone number text helpers. FormatPhone groups characters, ClassifyNumber sorts numbers
 * by length and digits, and RemoveDashes strips dashes.
 */
#include <gtest/gtest.h>

#include "door/dialing/phone_number.h"

namespace cs {
namespace {

// Dashes go after the third and sixth characters whether or not those groups exist, and nothing
// checks for digits: "31" gives "31--" and "" gives "--".
TEST(FormatPhone, GroupsOfThreeThreeAndTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"3145551234", "314-555-1234"},
      {"5551234", "555-123-4"},
      {"Zeroed", "Zer-oed-"},
      {"31", "31--"},
      {"", "--"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FormatPhone(in), out) << in;
}

// Only ten digits make Complete and only seven make LacksAreaCode; one non-digit, even a high byte
// such as 0x80, makes any length Incomplete.
TEST(ClassifyNumber, OnlyAllDigitNumbersOfSevenOrTenCount) {
  const std::pair<std::string, NumberShape> cases[] = {
      {"3145551234", NumberShape::Complete},
      {"5551234", NumberShape::LacksAreaCode},
      {"", NumberShape::Incomplete},
      {"Zeroed", NumberShape::Incomplete},
      {"(314) 5551234", NumberShape::Incomplete},  // as typed: 13 characters
      {"31455512345", NumberShape::Incomplete},
      // The right length, but not a number the modem may be given.
      {"314555123;", NumberShape::Incomplete},
      {"314&551234", NumberShape::Incomplete},
      {"555 123", NumberShape::Incomplete},
      {"555123A", NumberShape::Incomplete},
      {"314555\x80"
       "234",
       NumberShape::Incomplete},
  };
  for (const auto& [in, shape] : cases) EXPECT_EQ(ClassifyNumber(in), shape) << '"' << in << '"';
}

// Only '-' is removed; parentheses and spaces stay.
TEST(RemoveDashes, EveryDashWhereverItStands) {
  EXPECT_EQ(RemoveDashes("314-555-1234"), "3145551234");
  EXPECT_EQ(RemoveDashes("-5-5-"), "55");
  EXPECT_EQ(RemoveDashes("(314) 555"), "(314) 555");
}

}  // namespace
}  // namespace cs
