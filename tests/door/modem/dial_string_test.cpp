/*
 * Tests IsDialable and DialableOnly: a number is dialable only when every character is one the
 * modem may dial, and DialableOnly keeps just those characters.
 */
#include <gtest/gtest.h>

#include "door/modem/modem.h"

namespace cs {
namespace {

// The cases keep digits, '-', ',', '*' and '#', and drop ';', CR, letters, spaces, parentheses,
// '+', NUL and 0xFF; an empty number counts as dialable.
TEST(DialString, OnlyWhatAModemDialsGoesOnTheAtLine) {
  struct Case {
    std::string number;
    bool dialable;
    std::string kept;
  } cases[] = {
      {"555-123-4567", true, "555-123-4567"},
      {"9-,,,555-123-4567", true, "9-,,,555-123-4567"},
      {"*70,5551234#", true, "*70,5551234#"},
      {"", true, ""},
      {"5551234;H0", false, "55512340"},
      {"5551234\rATZ", false, "5551234"},
      {"555 1234 W", false, "5551234"},
      {"(555)1234+++", false, "5551234"},
      {std::string("555\0\xFF", 5), false, "555"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDialable(c.number), c.dialable) << c.number;
    EXPECT_EQ(DialableOnly(c.number), c.kept) << c.number;
  }
}

}  // namespace
}  // namespace cs
