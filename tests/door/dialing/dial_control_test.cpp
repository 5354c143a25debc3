/*
 * Tests how the door decides to dial a number. RunControlStage walks the CSPHONE.CTL lines:
 * keyword lines, context lines holding an area code, and exchange lines beginning with a blank. It
 * returns a result, a dial form and whether the call is long distance, and it may ask the caller a
 * toll question through a callback. DialNumberFor turns a form and a full number into the digits
 * dialed. JudgeByRules decides from the long-distance and toll settings alone, giving a refusal
 * and a log line.
 */
#include "door/dialing/dial_control.h"

#include <gtest/gtest.h>

#include "door/bbsfiles/line_reader.h"

namespace cs {
namespace {

// The own area code is 314 and toll calling is allowed but outside its hours; callers vary the LD
// settings.
DialRules Rules(bool ld_hours_now = false, bool long_distance = true) {
  DialRules r;
  r.area_code = "314";
  r.long_distance = long_distance;
  r.ld_hours_now = ld_hours_now;
  r.toll_calling = true;
  r.toll_hours_now = false;
  return r;
}

// toll_answer is the reply to the toll question and toll_questions the times it must be asked;
// dial is checked only when the stage decides.
struct StageCase {
  const char* name;
  std::string file;
  std::string number;
  bool absolute;
  DialRules rules;
  bool toll_answer;
  StageResult result;
  std::string dial;  // when decided
  bool long_distance_call;
  int toll_questions;
};

// The file's bytes cut into pieces the way the door reads CSPHONE.CTL.
StageOutcome RunOn(const StageCase& c, int& asked) {
  // pos advances by what each piece consumed. A line longer than 45 characters therefore arrives
  // as several pieces, the way the door reads the file.
  std::size_t pos = 0;
  auto next = [&](std::string& piece) {
    LinePiece p = TakeLinePiece(std::string_view(c.file).substr(pos), 45);
    pos += p.consumed;
    piece = p.value;
    return !p.error;
  };
  // The callback counts the questions and answers as the case says.
  return RunControlStage(next, c.number, c.rules, c.absolute, [&] {
    ++asked;
    return c.toll_answer;
  });
}

TEST(ControlStage, KeywordsContextsAndExchanges) {
  using R = StageResult;
  const std::string n = "314-555-1234", far = "816-555-1234";
  const std::string remark45(45, 'x');
  // ?TC answered yes dials 1 plus the local number as long distance; ?TA yes hands the decision
  // over. ALL and a leading exchange line match any area code until another context line. A
  // keyword line is itself a context, so an exchange under "314\r\nEXT" is unmatched. LOF refuses
  // outside LD hours only under Absolute; otherwise and in the own area the prefix mode decides.
  // After 45 remark characters, "314" arrives as a piece of its own and acts as a context. A lone
  // CR keeps "314\r 555" one line.
  const StageCase cases[] = {
      {"area code and exchange", "314\r\n 555\r\n", n, false, Rules(), false, R::Decided,
       "555-1234", false, 0},
      {"1+# dials one plus local, no toll", "1+#\r\n314\r\n 555\r\n", n, false, Rules(), false,
       R::Decided, "1-555-1234", false, 0},
      {"EXT dials in full at any hour", "EXT\r\n314\r\n 555\r\n", n, false, Rules(), false,
       R::Decided, "1-314-555-1234", true, 0},
      {"a trailing blank never matches", "314\r\n 555 \r\n", n, false, Rules(), false, R::Undecided,
       "", false, 0},
      {"?TA yes hands over", "?TA\r\n314\r\n ANY\r\n", n, false, Rules(), true, R::HandedOver, "",
       false, 1},
      {"?TA no is local", "?TA\r\n314\r\n ANY\r\n", n, false, Rules(), false, R::Decided,
       "555-1234", false, 1},
      {"?TC yes is a toll call", "?TC\r\n314\r\n 555\r\n", n, false, Rules(), true, R::Decided,
       "1-555-1234", true, 1},
      {"?TC no is local", "?TC\r\n314\r\n 555\r\n", n, false, Rules(), false, R::Decided,
       "555-1234", false, 1},
      {"ALL matches the exchange in every area code", "ALL\r\n 555\r\n", far, false, Rules(), false,
       R::Decided, "555-1234", false, 0},
      {"LON before ALL dials other areas in full", "LON\r\nALL\r\n 555\r\n", far, false, Rules(),
       false, R::Decided, "1-816-555-1234", true, 0},
      {"LON leaves the own area code to the prefix mode", "LON\r\n314\r\n 555\r\n", n, false,
       Rules(), false, R::Decided, "555-1234", false, 0},
      {"an exchange before any context matches any area code", " 555\r\n", far, false, Rules(),
       false, R::Decided, "555-1234", false, 0},
      {"keywords in lower case", "lon\r\nall\r\n any\r\n", far, false, Rules(), false, R::Decided,
       "1-816-555-1234", true, 0},
      {"?tc in lower case", "?tc\r\n314\r\n 555\r\n", n, false, Rules(), true, R::Decided,
       "1-555-1234", true, 1},
      {"ext in lower case", "ext\r\n314\r\n 555\r\n", n, false, Rules(), false, R::Decided,
       "1-314-555-1234", true, 0},
      {"LOF under Absolute inside LD hours", "LOF\r\n816\r\n 555\r\n", far, true, Rules(true),
       false, R::Decided, "1-816-555-1234", true, 0},
      {"LOF under Absolute outside LD hours", "LOF\r\n816\r\n 555\r\n", far, true, Rules(false),
       false, R::LongDistanceRefused, "", true, 0},
      {"LOF under Absolute without long distance", "LOF\r\n816\r\n 555\r\n", far, true,
       Rules(true, false), false, R::LongDistanceRefused, "", true, 0},
      {"LOF under Partial goes by the prefix mode", "LOF\r\n816\r\n 555\r\n", far, false,
       Rules(false), false, R::Decided, "555-1234", false, 0},
      {"LOF in the own area code goes by the prefix mode", "LOF\r\n314\r\n 555\r\n", n, true,
       Rules(false), false, R::Decided, "555-1234", false, 0},
      {"a keyword line is a context of its own", "314\r\nEXT\r\n 555\r\n", n, false, Rules(), false,
       R::Undecided, "", false, 0},
      {"another context switches ALL off", "ALL\r\n816\r\n 555\r\n", n, false, Rules(), false,
       R::Undecided, "", false, 0},
      {"exchange and first digits of the line number", "555\r\n 123\r\n", n, false, Rules(), false,
       R::Decided, "555-1234", false, 0},
      {"a pattern starting after the seventh character", " 555\r\n", "314-123-5555", false, Rules(),
       false, R::Undecided, "", false, 0},
      {"the first deciding line wins", "?TC\r\n314\r\n 555\r\n ANY\r\n", n, false, Rules(), false,
       R::Decided, "555-1234", false, 1},
      {"blanks around a context line", "314   \r\n 555\r\n", n, false, Rules(), false, R::Decided,
       "555-1234", false, 0},
      // Damaged or unusual files.
      {"an unterminated last line is not acted on", "314\r\n 555", n, false, Rules(), false,
       R::Undecided, "", false, 0},
      {"the end of an over-long line is a piece of its own", remark45 + "314\r\n 555\r\n", n, false,
       Rules(), false, R::Decided, "555-1234", false, 0},
      {"empty lines, remarks and binary bytes are skipped",
       "\r\n\r\n; the local calling area\r\n\x01\x02\xff\xfe\r\n314\r\n 555\r\n", n, false, Rules(),
       false, R::Decided, "555-1234", false, 0},
      {"a CR without LF stays inside the line", "314\r 555\r\n", n, false, Rules(), false,
       R::Undecided, "", false, 0},
      {"an empty file", "", n, false, Rules(), false, R::Undecided, "", false, 0},
  };
  // The dial string means something only when decided, and the call kind only when the stage did
  // not leave it undecided. The question count is checked in every case.
  for (const auto& c : cases) {
    int asked = 0;
    const StageOutcome out = RunOn(c, asked);
    EXPECT_EQ(out.result, c.result) << c.name;
    if (c.result == StageResult::Decided) {
      EXPECT_EQ(DialNumberFor(out.form, c.number), c.dial) << c.name;
    }
    if (c.result != StageResult::Undecided) {
      EXPECT_EQ(out.long_distance_call, c.long_distance_call) << c.name;
    }
    EXPECT_EQ(asked, c.toll_questions) << c.name;
  }
}

TEST(ControlStage, LofInsideHoursIsLoggedAsALongDistanceCall) {
  const StageCase c{"",
                    "LOF\r\n816\r\n 555\r\n",
                    "816-555-1234",
                    true,
                    Rules(true),
                    false,
                    StageResult::Decided,
                    "",
                    true,
                    0};
  int asked = 0;
  // Outside LD hours the same file is refused, so this flag is set only for a permitted LOF call.
  EXPECT_TRUE(RunOn(c, asked).during_ld_hours);
}

TEST(DialForms, LocalOnePlusLocalOnePlusFull) {
  EXPECT_EQ(DialNumberFor(DialForm::Local, "314-555-1234"), "555-1234");
  EXPECT_EQ(DialNumberFor(DialForm::OnePlusLocal, "314-555-1234"), "1-555-1234");
  EXPECT_EQ(DialNumberFor(DialForm::OnePlusFull, "314-555-1234"), "1-314-555-1234");
}

TEST(JudgeByRules, LocalTollAndLongDistance) {
  struct Case {
    const char* name;
    bool could_be;
    std::string number;
    bool ld_on, ld_now, toll_on, toll_now;
    Refusal refusal;
    std::string dial;
    bool long_distance_call;
    std::string log;
  };
  const std::string ld_log = "  User has requested to make a long distance call during LD hours.";
  const std::string toll_log = "  User has requested to make a toll call during toll hours.";
  // When the number cannot be toll it is dialed local whatever the settings. Another area needs
  // long distance allowed and LD hours, and is dialed in full. The own area needs toll calling and
  // toll hours, and is dialed 1 plus the local number. A refusal still marks the call long
  // distance but leaves the log line empty.
  const Case cases[] = {
      {"no is local", false, "816-555-1234", true, false, true, false, Refusal::None, "555-1234",
       false, ""},
      {"other area in LD hours", true, "816-555-1234", true, true, true, false, Refusal::None,
       "1-816-555-1234", true, ld_log},
      {"other area outside LD hours", true, "816-555-1234", true, false, true, true,
       Refusal::LongDistance, "", true, ""},
      {"other area without long distance", true, "816-555-1234", false, true, true, true,
       Refusal::LongDistance, "", true, ""},
      {"own area in toll hours", true, "314-555-1234", true, false, true, true, Refusal::None,
       "1-555-1234", true, toll_log},
      {"own area outside toll hours", true, "314-555-1234", true, true, true, false, Refusal::Toll,
       "", true, ""},
      {"own area without toll calls", true, "314-555-1234", true, true, false, true, Refusal::Toll,
       "", true, ""},
  };
  for (const auto& c : cases) {
    // Fields in order: own area code, long distance allowed, inside LD hours, toll calling
    // allowed, inside toll hours.
    DialRules rules{"314", c.ld_on, c.ld_now, c.toll_on, c.toll_now};
    const RulesOutcome out = JudgeByRules(c.could_be, c.number, rules);
    EXPECT_EQ(out.refusal, c.refusal) << c.name;
    if (c.refusal == Refusal::None) {
      EXPECT_EQ(DialNumberFor(out.form, c.number), c.dial) << c.name;
    }
    EXPECT_EQ(out.long_distance_call, c.long_distance_call) << c.name;
    EXPECT_EQ(out.log_line, c.log) << c.name;
  }
}

}  // namespace
}  // namespace cs
