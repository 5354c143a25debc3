// USERS.BBS: the scan of a user base of any content finds exactly the records the plain match
// rule finds, in file order. The input's first bytes choose the caller's numbers (as the door
// passes them: up to 12 digits) and area code; the rest is the user base.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/bbsfiles/user_base.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"

namespace {

std::string Digits(std::string_view& in, std::size_t most) {
  std::string out;
  if (in.empty()) return out;
  std::size_t n = static_cast<unsigned char>(in[0]) % (most + 1);
  in.remove_prefix(1);
  for (; n > 0 && !in.empty(); --n) {
    out += static_cast<char>('0' + static_cast<unsigned char>(in[0]) % 10);
    in.remove_prefix(1);
  }
  return out;
}

std::string WithoutDashes(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '-') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile file;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string data_number = Digits(in, 12);
  const std::string voice_number = Digits(in, 12);
  const std::string area = Digits(in, 3);
  const std::string user = "JOHN CALLER";
  file.Set(in);

  std::vector<std::string> found;
  const cs::UserBaseScan result =
      cs::ScanUserBaseFile(file.Path(), user, data_number, voice_number, area,
                           [&](std::string_view name) { found.emplace_back(name); });
  FUZZ_CHECK(result == cs::UserBaseScan::Scanned);

  std::vector<std::string> want;
  for (std::size_t at = 0; at + cs::UserRecordSize <= in.size(); at += cs::UserRecordSize) {
    const cs::UserRecordView rec = cs::ViewUserRecord(in.data() + at);
    bool shared = false;
    for (std::string_view field : {rec.voice_phone, rec.data_phone}) {
      const std::string number = WithoutDashes(field);
      shared = shared || cs::PhoneNumbersMatch(number, data_number, cs::AreaCode{area}) ||
               cs::PhoneNumbersMatch(number, voice_number, cs::AreaCode{area});
    }
    if (shared && !cs::SameUserName(rec.name, user)) want.emplace_back(rec.name);
  }
  FUZZ_CHECK(found == want);
  return 0;
}
