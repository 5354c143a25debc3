#pragma once

#include <string>
#include <string_view>

#include "door/base/door.h"
#include "door/bbsfiles/user_base.h"

namespace cs {

// Tests both formatted numbers against PHONENUM.CTL; on the first match logs it and returns
// true: the caller is to be locked out. A missing or unreadable file locks nobody out.
[[nodiscard]] bool LockedOutByPhoneNumCtl(Door& door, const std::string& data_number,
                                          const std::string& voice_number);

// How the scan of the user base for the caller's numbers went.
struct UserBaseCheck {
  // A user base that cannot be opened counts as Scanned with no duplicate; a missing one or a
  // failed read is for the caller of the scan to report.
  UserBaseScan scan = UserBaseScan::Scanned;
  bool duplicate_found = false;  // another user shares one of the numbers
};

// Scans the user base for other users sharing one of the caller's numbers and logs each.
UserBaseCheck ScanUserBase(Door& door, const std::string& data_number,
                           const std::string& voice_number);

// What the screening of the caller's numbers settled.
struct ScreenedNumbers {
  // Missing or ReadError: the user base stopped the screening at once, and the numbers are
  // left as they came in; Scanned otherwise.
  UserBaseScan scan = UserBaseScan::Scanned;
  std::string data_number, voice_number;  // formatted (3145551234 as 314-555-1234)
  bool lock_out = false;                  // PHONENUM.CTL lists one of them
};

// The screening step of the introduction: scans the user base (a shared number is handled by
// `dupe_handling`, and any policy but Proceed ends the session), formats both numbers, checks
// PHONENUM.CTL and waits for ENTER. The numbers come in without dashes.
ScreenedNumbers ScreenPhoneNumbers(Door& door, const std::string& data_number,
                                   const std::string& voice_number,
                                   setting::DupeHandling dupe_handling);

}  // namespace cs
