/*
 * Tests ScreenPhoneNumbers, which scans USERS.BBS for another user with the caller's data number
 * and acts on a shared number according to the DupeHandling policy. When the session continues, it
 * then checks PHONENUM.CTL and returns both numbers formatted along with the scan result.
 * ReportUserBaseFailure is called afterwards with that scan result and ends the session when the
 * user base could not be read. SimDoor scripts the caller's answers to prompts and records the
 * screen and the log events.
 */
#include "door/dialing/screening.h"

#include <gtest/gtest.h>

#include "door/bbsfiles/user_base.h"
#include "door/session/bbs_files.h"
#include "tests/door/dialing/dialing_fixture.h"
#include "tests/support/prompts.h"

namespace cs {
namespace {

using testing::UserRecord;

const std::string kContinue = std::string("  ") + testing::prompt::kEnterToContinue;
const std::string kBackToBbs = "  <WAITING> Please press enter to return to The Name of the BBS.";
const std::string kShared = "  Your phone number matches that of another user.";
const std::string kNotified = "  The SysOp has been notified of this.";
const std::string kLockOutLog = "  !!! User's number (DATA) matches one in PHONENUM.CTL !!!";
const std::string kMatchLog = "  User's phone number matchs that of Ann Other.";

// caller pairs each prompt with the reply typed there, and an empty reply stands for loss of
// carrier. shown lists texts that must appear in this order, and log lists the exact log events.
struct ScreeningCase {
  const char* name;
  bool shared;  // another user has the caller's data number
  setting::DupeHandling dupe_handling;
  std::vector<std::pair<std::string, std::string>> caller;
  bool ends;
  bool lock_out;
  std::vector<std::string> shown;
  std::vector<std::string> log;
};

TEST(ScreenPhoneNumbers, DuplicatePoliciesAndPhoneNumCtl) {
  const std::string policy1 = "  verification. Thanks!";
  const std::string policy2 = "  BBS has a one caller per household rule.";
  // PHONENUM.CTL holds 555-1234, which occurs in the data number, so every case that reaches that
  // check logs the lock-out. The two policies that end the session stop before it.
  const ScreeningCase cases[] = {
      {"nobody shares the number",
       false,
       setting::DupeHandling::AlternateValidation,
       {{kContinue, "\r"}},
       false,
       true,
       {"  Just a moment, I've got to scan the phone numbers of existing users.",
        "  Phone number check has been completed!", kContinue},
       {kLockOutLog}},
      {"Proceed: notices, then PHONENUM.CTL",
       true,
       setting::DupeHandling::Proceed,
       {{kContinue, "\r"}},
       false,
       true,
       {kShared, kNotified, "  Phone number check has been completed!"},
       {kMatchLog, kLockOutLog}},
      {"Alternate Validation ends the session",
       true,
       setting::DupeHandling::AlternateValidation,
       {{kBackToBbs, "\r"}},
       true,
       false,
       {kShared, kNotified,
        "    It is our policy not to verify callers that share a phone number with", policy1,
        kBackToBbs},
       {kMatchLog, "  User policy #1 (comment from those already verified) displayed."}},
      {"One User/Number ends the session even without an answer",
       true,
       setting::DupeHandling::OneUserPerNumber,
       {},
       true,
       false,
       {kShared, "    It is our policy not to allow secondary callers that are sharing the",
        policy2, kBackToBbs},
       {kMatchLog, "  User policy #2 (one caller per household) displayed."}},
      {"no answer at the last wait",
       false,
       setting::DupeHandling::Proceed,
       {},
       true,
       true,
       {kContinue},
       {kLockOutLog}},
      {"carrier lost at the last wait",
       false,
       setting::DupeHandling::Proceed,
       {{kContinue, ""}},
       true,
       true,
       {kContinue},
       {kLockOutLog}},
  };
  for (const auto& c : cases) {
    testing::SimDoor t;
    std::string users = UserRecord("John Caller", "314-555-1234");
    // Ann Other's number is stored without an area code, yet it still counts as the same number as
    // 314-555-1234.
    if (c.shared) users += UserRecord("Ann Other", "555-1234");
    t.Write("USERS.BBS", users);
    t.Write("PHONENUM.CTL", "900-\r\n555-1234\r\n");
    t.door.cfg.UsersBbsPath = (t.dir / "USERS.BBS").string();
    t.door.cfg.PhoneNumCtlPath = (t.dir / "PHONENUM.CTL").string();
    t.Remote();
    t.Caller(c.caller);

    ScreenedNumbers screened;
    EXPECT_EQ(t.Ends([&] {
      // The numbers go in as bare digits and come back as 314-555-1234 and 816-555-9999.
      screened = ScreenPhoneNumbers(t.door, "3145551234", "8165559999", c.dupe_handling);
      ReportUserBaseFailure(t.door, screened.scan);
    }),
              c.ends)
        << c.name;
    if (!c.ends) {
      EXPECT_EQ(screened.lock_out, c.lock_out) << c.name;
      EXPECT_EQ(screened.data_number, "314-555-1234") << c.name;
      EXPECT_EQ(screened.voice_number, "816-555-9999") << c.name;
    }
    const std::string seen = t.Seen();
    std::size_t at = 0;
    // Each text is searched for after the end of the previous match, so the order is checked as
    // well as the presence.
    for (const auto& text : c.shown) {
      const std::size_t found = seen.find(text, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": " << text;
      if (found != std::string::npos) at = found + text.size();
    }
    if (!c.shared) {
      EXPECT_EQ(t.TimesSeen(kShared), 0) << c.name;
    }
    // The PHONENUM.CTL result only goes to the log; the caller is never shown the file's name.
    EXPECT_EQ(t.TimesSeen("PHONENUM"), 0) << c.name;  // the caller is told nothing of it
    EXPECT_EQ(t.Events(), c.log) << c.name;
  }
}

// A missing user base stops the screening at once, and only the result carries that to the
// report that ends the session: nothing more is asked and the numbers stay as they came.
TEST(ScreenPhoneNumbers, AMissingUserBaseStopsTheScreeningThroughItsResult) {
  // With no user base the scan reports Missing. The data number stays unformatted, no lock-out is
  // set and the continue prompt is never shown. Only the "Unable to locate USERS.BBS" event is
  // logged.
  testing::SimDoor t;
  t.door.cfg.UsersBbsPath = (t.dir / "nothere.bbs").string();
  t.Remote();
  t.Caller({{kContinue, "\r"}});
  ScreenedNumbers screened;
  EXPECT_TRUE(t.Ends([&] {
    screened =
        ScreenPhoneNumbers(t.door, "3145551234", "8165559999", setting::DupeHandling::Proceed);
    ReportUserBaseFailure(t.door, screened.scan);
  }));
  EXPECT_EQ(screened.scan, UserBaseScan::Missing);
  EXPECT_EQ(screened.data_number, "3145551234");
  EXPECT_FALSE(screened.lock_out);
  EXPECT_EQ(t.TimesSeen(kContinue), 0);
  ASSERT_EQ(t.Events().size(), 1U);
  EXPECT_NE(t.Events()[0].find("Unable to locate USERS.BBS"), std::string::npos);
}

}  // namespace
}  // namespace cs
