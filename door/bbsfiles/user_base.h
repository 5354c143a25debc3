#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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

// The system's own area code, which a number may lack.
struct AreaCode {
  std::string_view digits;
};

// Whether a record's number and the caller's number (both without dashes) are the same line,
// allowing for one of them lacking the area code.
bool PhoneNumbersMatch(std::string_view record_number, std::string_view caller_number,
                       AreaCode area);

// A record's phone number with its dashes removed, held in a zero-filled buffer so that it
// can be compared eight bytes at a time.
struct RecordNumber {
  static constexpr std::size_t kBuffer = 24;  // the widest field, a skip of 3, two words
  alignas(8) char bytes[kBuffer];
  std::size_t size = 0;

  RecordNumber() = default;
  explicit RecordNumber(std::string_view text) { Set(text); }
  // Takes a field's text (at most kUserPhoneWidth characters are looked at).
  void Set(std::string_view text);
  std::string_view Text() const { return {bytes, size}; }
};

// The match rule with the caller's side worked out once, for both of the caller's numbers:
// for each length a record number can have, the texts (after a number of characters not
// looked at) it must equal to match either number. A scan of a large user base then makes one
// or two word comparisons per record number.
class CallerNumbers {
 public:
  CallerNumbers(std::string_view data_number, std::string_view voice_number,
                std::string_view area_code);
  // A quick look at a record number as stored (dashes and all): false only when it cannot
  // match either number. Whenever one number matches the other, one is the end of the other,
  // so the last four characters must agree once both are at least that long.
  bool MaybeSharedBy(std::string_view stored) const {
    if (stored.size() < 4 || !tails_known_) return true;
    std::uint32_t last;
    std::memcpy(&last, stored.data() + stored.size() - 4, sizeof last);
    const std::uint32_t dash_free = last ^ 0x2d2d2d2du;  // a zero byte where a dash stood
    if ((dash_free - 0x01010101u) & ~dash_free & 0x80808080u) return true;
    return last == tail_[0] || last == tail_[1];
  }
  // The whole rule for a record number with its dashes removed.
  bool SharedBy(const RecordNumber& x) const {
    for (int i = 0; i < count_[x.size]; ++i) {
      const Candidate& c = candidates_[x.size][i];
      std::uint64_t w[2];
      std::memcpy(w, x.bytes + c.skip, sizeof w);
      if (((w[0] ^ c.word[0]) | (w[1] ^ c.word[1])) == 0) return true;
    }
    return false;
  }

 private:
  struct Candidate {
    std::size_t skip = 0;     // characters of the record number not looked at
    std::uint64_t word[2]{};  // what the rest must be, zero-filled to 16 bytes
  };
  // Two numbers give at most five texts each.
  static constexpr int kMaxCandidates = 10;
  void Add(std::size_t record_length, std::size_t skip, std::string_view text);
  void AddCaller(std::string_view caller, std::string_view area_code);

  Candidate candidates_[kUserPhoneWidth + 1][kMaxCandidates];
  int count_[kUserPhoneWidth + 1] = {};
  // The last four characters of each caller number, when both have that many.
  std::uint32_t tail_[2] = {};
  bool tails_known_ = false;
};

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

}  // namespace cs
