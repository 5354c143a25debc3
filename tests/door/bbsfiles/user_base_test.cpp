/*
 * Tests the user-base scan that looks for other users who share the caller's phone numbers. It
 * starts with the single-number match rule and checks the precomputed CallerNumbers form against
 * that rule over many written forms of a stored number. It then checks how a record view treats
 * oversized length bytes and how names are compared. The last tests build USERS.BBS files from
 * UserRecord in a temporary door folder and run ScanUserBase and ReportUserBaseFailure inside
 * Ends, so a duplicate, the log lines and a session ended by a missing file can all be checked.
 */
#include "door/bbsfiles/user_base.h"

#include <gtest/gtest.h>

#include <vector>

#include "door/dialing/screening.h"
#include "door/session/bbs_files.h"
#include "tests/door/dialing/dialing_fixture.h"

namespace cs {
namespace {

using testing::UserRecord;

TEST(PhoneNumbersMatch, SameLineWithOrWithoutTheAreaCode) {
  struct Case {
    const char *record, *caller, *area;
    bool match;
  };
  // By these cases a seven-character number matches a ten-character one whose last seven
  // characters agree, whatever its first three and whatever AreaCode holds; any other length pair
  // (9 against 10, 10 against 6) fails, and an empty record never matches.
  const Case cases[] = {
      {"3145551234", "3145551234", "314", true},
      {"5551234", "3145551234", "314", true},  // the record lacks the area code
      {"3145551234", "5551234", "314", true},  // the caller lacks it
      {"5551234", "8005551234", "314", true},  // the three dropped characters are not looked at
      {"5551234", "3145551234", "816", true},  // whatever AreaCode is
      {"8005551234", "5551234", "314", true},
      {"8005551234", "3145551234", "314", false},
      {"3145551235", "3145551234", "314", false},
      {"314555123", "3145551234", "314", false},
      {"", "3145551234", "314", false},  // an empty field never matches
      {"", "5551234", "314", false},
      {"5551234", "5551234", "", true},
      {"3145551234", "555123", "", false},
  };
  // The message names record, caller and area, so a failing row of the table can be found at once.
  for (const auto& c : cases)
    EXPECT_EQ(PhoneNumbersMatch(c.record, c.caller, AreaCode{c.area}), c.match)
        << c.record << " / " << c.caller << " / area " << c.area;
}

// The scan's precomputed form of the rule must agree with the rule for every record number,
// however it is written.
TEST(CallerNumbers, AgreesWithTheMatchRule) {
  // Data and voice pairs include empty, three-digit, nine-digit and two-digit numbers, so that
  // lengths the rule rejects are tried too.
  const std::vector<std::pair<std::string, std::string>> callers = {
      {"3145551234", "8165559999"}, {"5551234", "3145551234"}, {"", "314"},
      {"314", "8165559999"},        {"815551234", "12"},       {"12", "8005551234"}};
  // Empty, short and over-long area codes; the expected value is always worked out by the rule
  // with the same area.
  const std::vector<std::string> areas = {"314", "", "81", "3145"};
  // Fronts and bodies combine into stored numbers with dashes in any place, with or without a
  // prefix, and down to the empty string.
  const std::vector<std::string> fronts = {"", "314", "816", "800", "1", "31", "-", "314-"};
  const std::vector<std::string> bodies = {"5551234",  "555-1234", "5559999", "555-9999",
                                           "555123-4", "1234",     "",        "-",
                                           "12",       "4",        "314",     "5551234-"};
  for (const auto& [data, voice] : callers) {
    for (const auto& area : areas) {
      const CallerNumbers caller(data, voice, area);
      for (const auto& front : fronts) {
        for (const auto& body : bodies) {
          // Cut to kUserPhoneWidth, the most a record's phone field can hold, so only storable
          // forms are compared.
          const std::string stored = (front + body).substr(0, kUserPhoneWidth);
          // The rule is fed the stored number with its dashes removed, e.g. "314-555-1234" becomes
          // "3145551234".
          std::string x;
          for (char ch : stored)
            if (ch != '-') x += ch;
          const bool rule = PhoneNumbersMatch(x, data, AreaCode{area}) ||
                            PhoneNumbersMatch(x, voice, AreaCode{area});
          // SharedBy on RecordNumber must give exactly the rule's answer for either of the
          // caller's two numbers.
          EXPECT_EQ(caller.SharedBy(RecordNumber(stored)), rule)
              << stored << " / " << data << ", " << voice << " / area " << area;
          // MaybeSharedBy on the raw stored text is checked in one direction only: it must hold
          // whenever the rule matches, and may also hold when the rule does not.
          if (rule) {
            EXPECT_TRUE(caller.MaybeSharedBy(stored)) << stored << " / " << data;
          }
        }
      }
    }
  }
}

// Length bytes 255, 200 and 13 all exceed their fields, which the expectations show are 35
// characters for the name and 12 for each phone, so each view spans the whole field, zero padding
// after "555-1234" included.
TEST(UserRecord, LengthBytesLargerThanTheirFieldsTakeTheWholeField) {
  const std::string r = UserRecord(std::string(35, 'N'), "555-1234", "314-555-1234", 255, 200, 13);
  const UserRecordView v = ViewUserRecord(r.data());
  EXPECT_EQ(v.name, std::string(35, 'N'));
  EXPECT_EQ(v.data_phone, std::string("555-1234\0\0\0\0", 12));
  EXPECT_EQ(v.voice_phone, "314-555-1234");
}

// Only A to Z fold case; bytes of 0x80 and above must be equal as they stand, so \x81 and \x9a
// differ.
TEST(SameUserName, OnlyAsciiLettersIgnoreCase) {
  EXPECT_TRUE(SameUserName("John Caller", "JOHN CALLER"));
  EXPECT_TRUE(SameUserName("J\x81rgen M\x94ller", "J\x81RGEN M\x94LLER"));  // 8-bit kept as is
  EXPECT_FALSE(SameUserName("J\x81rgen", "J\x9argen"));
  EXPECT_FALSE(SameUserName("John Caller", "John Calle"));
}

// Writes the file as USERS.BBS but configures users.bbs, so the scan has to find the file ignoring
// letter case.
class UserBase : public testing::DoorFolder {
 protected:
  void Users(const std::vector<std::string>& records, const std::string& tail = "") {
    std::string bytes;
    for (const auto& r : records) bytes += r;
    Write("USERS.BBS", bytes + tail);
    door.cfg.UsersBbsPath = (dir / "users.bbs").string();  // found without regard to case
  }
  // Returns what Ends reports; only the missing-file test expects true. dup is set only when the
  // scan callback runs.
  bool Scan(bool& dup) {
    return Ends([&] {
      // The caller's data number is 3145551234 and the voice number is 3145559999; a record
      // matching either one counts.
      const UserBaseCheck check = ScanUserBase(door, "3145551234", "3145559999");
      dup = check.duplicate_found;
      ReportUserBaseFailure(door, check.scan);
    });
  }
};

// The record with the caller's name is passed over even though both of its numbers match.
TEST_F(UserBase, OnlyTheCallersOwnRecordFindsNoDuplicate) {
  Users({UserRecord("JOHN CALLER", "314-555-1234", "314-555-9999")});
  bool dup = false;
  EXPECT_FALSE(Scan(dup));
  EXPECT_FALSE(dup);
  EXPECT_EQ(Log(), "");
}

// Ann's voice number matches the caller's data number, and Bob's seven-digit data number matches
// the caller's voice number. John Caller is the caller himself, and the empty and foreign numbers
// never match.
TEST_F(UserBase, EverySharingUserIsLoggedInFileOrder) {
  Users({UserRecord("Ann First", "", "314-555-1234"),  // voice number, stored with dashes
         UserRecord("John Caller", "314-555-1234", ""),
         UserRecord("Nobody Else", "212-555-0000", "212-555-0001"),
         UserRecord("Bob Second", "555-9999", ""),  // data number without area code
         UserRecord("Empty Phones", "", "")});
  bool dup = false;
  EXPECT_FALSE(Scan(dup));
  EXPECT_TRUE(dup);
  EXPECT_EQ(Log(),
            "  User's phone number matchs that of Ann First.\r\n"
            "  User's phone number matchs that of Bob Second.\r\n");
}

// The 35-byte name (7 + 28 characters) fills its field under a 255 length byte; its data number
// 5551234 matches the caller's, and the 100 bytes left after two records are not read as a record.
TEST_F(UserBase, DamagedRecordsAreReadSafely) {
  // Two whole records, 100 stray bytes; a name with a length byte past its field and 8 bits.
  Users({UserRecord("Nobody", "", ""),
         UserRecord("J\x81rgen " + std::string(28, 'X'), "5551234", "", 255)},
        std::string(100, '\x07'));
  bool dup = false;
  EXPECT_FALSE(Scan(dup));
  EXPECT_TRUE(dup);
  EXPECT_EQ(Log(),
            "  User's phone number matchs that of J\x81rgen " + std::string(28, 'X') + ".\r\n");
}

// ScanUserBaseFile is called directly with its own caller name, numbers and area; the 100-byte
// tail is shorter than a record, so it is dropped and the scan still counts as Scanned.
TEST_F(UserBase, ATrailingPartialRecordIsIgnored) {
  // 316 bytes of two records and 100 bytes of a third that would match.
  Users({UserRecord("Nobody", "", ""), UserRecord("Nobody Two", "", "")},
        UserRecord("Partial", "3145551234", "").substr(0, 100));
  std::vector<std::string> names;
  EXPECT_EQ(ScanUserBaseFile(dir / "USERS.BBS", "John Caller", "3145551234", "3145559999", "314",
                             [&](std::string_view n) { names.emplace_back(n); }),
            UserBaseScan::Scanned);
  EXPECT_TRUE(names.empty());
}

// Without the file, the scan ends the session; the scheduled callback samples the sysop's screen
// half a second before the 5-second pause runs out.
TEST_F(UserBase, AMissingUserBaseEndsTheSessionWithALocalReport) {
  door.cfg.UsersBbsPath = (dir / "nothere.bbs").string();
  // What the sysop's screen shows during the 5-second pause before the session stops.
  std::string shown;
  std::uint8_t attr = 0;
  sim.clock.ScheduleIn(4.5, [&] {
    shown = sim.screen.RowText(1);
    attr = sim.screen.At(1, 1).attr;
  });
  bool dup = false;
  EXPECT_TRUE(Scan(dup));
  // Only the first 27 characters are compared; the rest of row 1 is left unchecked.
  EXPECT_EQ(shown.substr(0, 27), "UNABLE TO LOCATE USERS.BBS ");
  EXPECT_EQ(attr, (Attr{Blinking(Colour::White), Colour::Black}.Byte()));
  EXPECT_NE(Log().find("  !!! Unable to locate USERS.BBS at " + (dir / "nothere.bbs").string() +
                       " - session ended. !!!\r\n"),
            std::string::npos)
      << Log();
}

}  // namespace
}  // namespace cs
