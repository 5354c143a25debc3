#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "door/door.h"

namespace cs {

// USERS.BBS: fixed records; the screening reads three length-prefixed texts of each.
inline constexpr std::size_t UserRecordSize = 158;
inline constexpr std::size_t kUserName = 0;  // length byte + 35
inline constexpr std::size_t kUserNameWidth = 35;
inline constexpr std::size_t kUserDataPhone = 78;   // length byte + 12
inline constexpr std::size_t kUserVoicePhone = 91;  // length byte + 12
inline constexpr std::size_t kUserPhoneWidth = 12;
static_assert(kUserVoicePhone + 1 + kUserPhoneWidth <= UserRecordSize);

// The three texts of one record; a length byte larger than its field takes the whole field.
struct UserRecordView {
  std::string_view name, data_phone, voice_phone;
};
UserRecordView ViewUserRecord(const char* record);

// Whether a record's number and the caller's number (both without dashes) are the same line,
// allowing for one of them lacking the area code.
bool PhoneNumbersMatch(std::string_view record_number, std::string_view caller_number,
                       std::string_view area_code);

// Names compared with a-z taken as A-Z (other bytes, 8-bit ones included, as they are).
bool SameUserName(std::string_view a, std::string_view b);

enum class UserBaseScan { Scanned, Missing, NotOpened, ReadError };

// Reads the user base one record at a time (constant memory, any size; a trailing partial
// record is ignored) and calls `on_match` with the name, as stored, of every other user who
// shares the caller's data or voice number, in file order.
UserBaseScan ScanUserBaseFile(const std::filesystem::path& path, std::string_view user_name,
                              std::string_view data_number, std::string_view voice_number,
                              std::string_view area_code,
                              const std::function<void(std::string_view)>& on_match);

// Logs every other user sharing a number and sets `duplicate_found`. A missing user base or a
// failed read shows its report on the local screen and ends the session; a user base that
// cannot be opened counts as no duplicate.
void ScanUserBase(Door& door, const std::string& data_number, const std::string& voice_number,
                  bool& duplicate_found);

}  // namespace cs
