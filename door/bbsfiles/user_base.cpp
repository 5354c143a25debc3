#include "door/bbsfiles/user_base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/files.h"

namespace cs {

namespace {

// Records fetched per read; the scan's memory stays this size whatever the user base's size.
constexpr std::size_t kRecordsPerRead = 1024;

std::string_view FieldText(const char* record, std::size_t offset, std::size_t width) {
  const std::size_t len = std::min<std::size_t>(static_cast<unsigned char>(record[offset]), width);
  return {record + offset + 1, len};
}

// `whole` is `area` followed by `rest`.
bool IsAreaPlus(std::string_view whole, std::string_view area, std::string_view rest) {
  return whole.size() == area.size() + rest.size() && whole.substr(0, area.size()) == area &&
         whole.substr(area.size()) == rest;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

UserRecordView ViewUserRecord(const char* record) {
  return {FieldText(record, kUserName, kUserNameWidth),
          FieldText(record, kUserDataPhone, kUserPhoneWidth),
          FieldText(record, kUserVoicePhone, kUserPhoneWidth)};
}

bool PhoneNumbersMatch(std::string_view record_number, std::string_view caller_number,
                       AreaCode area) {
  const std::string_view x = record_number, c = caller_number, area_code = area.digits;
  return x == c || IsAreaPlus(x, area_code, c) || IsAreaPlus(c, area_code, x) ||
         (x.size() > 7 && c == x.substr(3)) || (c.size() > 7 && x == c.substr(3));
}

void RecordNumber::Set(std::string_view text) {
  std::memset(bytes, 0, sizeof bytes);
  std::size_t n = 0;
  for (char c : text.substr(0, kUserPhoneWidth))
    if (c != '-') bytes[n++] = c;
  size = n;
}

CallerNumbers::CallerNumbers(std::string_view data_number, std::string_view voice_number,
                             std::string_view area_code) {
  AddCaller(data_number, area_code);
  AddCaller(voice_number, area_code);
  tails_known_ = data_number.size() >= 4 && voice_number.size() >= 4;
  if (tails_known_) {
    std::memcpy(&tail_[0], data_number.data() + data_number.size() - 4, 4);
    std::memcpy(&tail_[1], voice_number.data() + voice_number.size() - 4, 4);
  }
}

void CallerNumbers::Add(std::size_t record_length, std::size_t skip, std::string_view text) {
  if (record_length > kUserPhoneWidth) return;  // no record number is that long
  Candidate c;
  c.skip = skip;
  char padded[16] = {};
  std::memcpy(padded, text.data(), text.size());  // at most 12 characters
  std::memcpy(c.word, padded, sizeof padded);
  int& count = count_[record_length];
  for (int i = 0; i < count; ++i) {
    const Candidate& o = candidates_[record_length][i];
    if (o.skip == c.skip && o.word[0] == c.word[0] && o.word[1] == c.word[1]) return;
  }
  candidates_[record_length][count++] = c;
}

void CallerNumbers::AddCaller(std::string_view c, std::string_view a) {
  const std::string area_then_caller = std::string(a) + std::string(c);
  Add(c.size(), 0, c);                                // X equals C
  Add(area_then_caller.size(), 0, area_then_caller);  // X equals A + C
  if (c.size() >= a.size() && c.substr(0, a.size()) == a)
    Add(c.size() - a.size(), 0, c.substr(a.size()));    // C equals A + X
  if (c.size() > 7) Add(c.size() - 3, 0, c.substr(3));  // X equals C less three
  if (c.size() + 3 > 7) Add(c.size() + 3, 3, c);        // C equals X less three
}

bool SameUserName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return UpperAscii(p) == UpperAscii(q);
         });
}

namespace {

// Whether the record's voice number, or else its data number, is one of the caller's. `number`
// is the scan's one buffer for a record number, reused for every record.
bool SharesCallerNumber(const CallerNumbers& caller, const UserRecordView& rec,
                        RecordNumber& number) {
  const bool voice_maybe = caller.MaybeSharedBy(rec.voice_phone);
  const bool data_maybe = caller.MaybeSharedBy(rec.data_phone);
  if (voice_maybe) {
    number.Set(rec.voice_phone);
    if (caller.SharedBy(number)) return true;
  }
  if (!data_maybe) return false;
  number.Set(rec.data_phone);
  return caller.SharedBy(number);
}

}  // namespace

UserBaseScan ScanUserBaseFile(const std::filesystem::path& path, std::string_view user_name,
                              std::string_view data_number, std::string_view voice_number,
                              std::string_view area_code,
                              const std::function<void(std::string_view)>& on_match) {
  if (!FileExists(path)) return UserBaseScan::Missing;
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path));
  if (!file) return UserBaseScan::NotOpened;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return UserBaseScan::ReadError;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return UserBaseScan::ReadError;

  // Whole records only: a trailing partial record is not read.
  std::uint64_t remaining = static_cast<std::uint64_t>(size) / UserRecordSize;
  std::vector<char> batch(kRecordsPerRead * UserRecordSize);
  const CallerNumbers caller(data_number, voice_number, area_code);
  RecordNumber number;
  while (remaining > 0) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kRecordsPerRead));
    if (std::fread(batch.data(), UserRecordSize, want, file.get()) != want)
      return UserBaseScan::ReadError;
    for (std::size_t i = 0; i < want; ++i) {
      const UserRecordView rec = ViewUserRecord(batch.data() + i * UserRecordSize);
      // The caller's own record, and any other user of the same name, are not counted.
      if (SharesCallerNumber(caller, rec, number) && !SameUserName(rec.name, user_name))
        on_match(rec.name);
    }
    remaining -= want;
  }
  return UserBaseScan::Scanned;
}

}  // namespace cs
