#pragma once

#include <string>
#include <string_view>

#include "door/door.h"

namespace cs {

// The label for a PHONENUM.CTL entry found in the caller's numbers: "DATA", "VOICE",
// "VOICE & DATA", or empty when the entry is in neither. An empty entry matches nothing.
std::string_view PhoneNumCtlLabel(std::string_view entry, std::string_view data_number,
                                  std::string_view voice_number);

// Tests both formatted numbers against every entry of PHONENUM.CTL; on the first match logs it
// and sets `lock_out`. A missing or unreadable file locks nobody out.
void CheckPhoneNumCtl(Door& door, const std::string& data_number, const std::string& voice_number,
                      bool& lock_out);

// The screening step of the introduction: scans the user base (a shared number is handled by
// `dupe_handling`, and any nonzero policy ends the session), formats both numbers, checks
// PHONENUM.CTL and waits for ENTER. The numbers come in without dashes and go out formatted;
// `lock_out` is set when PHONENUM.CTL lists one of them.
void ScreenPhoneNumbers(Door& door, std::string& data_number, std::string& voice_number,
                        int dupe_handling, bool& lock_out);

}  // namespace cs
