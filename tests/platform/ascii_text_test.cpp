#include "platform/ascii_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cs {
namespace {

// Only a to z change; the bytes beside them in ASCII and the code page 437 letters (0x81 u
// umlaut, 0x9A its capital, 0xE1 sharp s) stay as they are.
TEST(AsciiText, UpperCaseTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"c:\\ra\\dorinfo1.def", "C:\\RA\\DORINFO1.DEF"},
      {"az AZ", "AZ AZ"},
      {"@[`{", "@[`{"},
      {"\x81\x9a\xe1\x84", "\x81\x9a\xe1\x84"},
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const auto& [text, upper] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UpperCase(text), upper);
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(UpperAscii(text[i]), upper[i]);
  }
}

TEST(AsciiText, SameIgnoringCaseTable) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"cs.cfg", "CS.CFG", true},
      {"CsOld.Cfg", "csold.CFG", true},
      {"", "", true},
      {"cs.cfg", "cs.cfg ", false},
      {"a@", "A`", false},
      {"\x81", "\x9a", false},
      {"\x81", "\x81", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(SameIgnoringCase(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace cs
