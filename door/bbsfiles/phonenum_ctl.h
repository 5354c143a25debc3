#pragma once

#include <filesystem>
#include <string_view>

namespace cs {

// The label for a PHONENUM.CTL entry found in the caller's numbers: "DATA", "VOICE",
// "VOICE & DATA", or empty when the entry is in neither. An empty entry matches nothing.
std::string_view PhoneNumCtlLabel(std::string_view entry, std::string_view data_number,
                                  std::string_view voice_number);

// Tests both formatted numbers against every entry of the PHONENUM.CTL at `path`: the label of
// the first entry that matches, empty when none does. A missing or unreadable file matches
// nothing.
std::string_view FindInPhoneNumCtl(const std::filesystem::path& path, std::string_view data_number,
                                   std::string_view voice_number);

}  // namespace cs
