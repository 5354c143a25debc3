#pragma once

#include <string>
#include <string_view>

#include "door/base/door.h"
#include "door/bbsfiles/user_base.h"

namespace cs {

// Tests both formatted numbers against PHONENUM.CTL; on the first match logs it and sets
// `lock_out`. A missing or unreadable file locks nobody out.
void CheckPhoneNumCtl(Door& door, const std::string& data_number, const std::string& voice_number,
                      bool& lock_out);

// Scans the user base for other users sharing one of the caller's numbers, logs each and sets
// `duplicate_found`. Returns how the scan went; a user base that cannot be opened counts as no
// duplicate, a missing one or a failed read is for the caller of this to report.
UserBaseScan ScanUserBase(Door& door, const std::string& data_number,
                          const std::string& voice_number, bool& duplicate_found);

// The screening step of the introduction: scans the user base (a shared number is handled by
// `dupe_handling`, and any nonzero policy ends the session), formats both numbers, checks
// PHONENUM.CTL and waits for ENTER. The numbers come in without dashes and go out formatted;
// `lock_out` is set when PHONENUM.CTL lists one of them. A user base that is missing or fails to
// read stops the step at once, and the scan's result says so (Scanned otherwise).
UserBaseScan ScreenPhoneNumbers(Door& door, std::string& data_number, std::string& voice_number,
                                int dupe_handling, bool& lock_out);

}  // namespace cs
