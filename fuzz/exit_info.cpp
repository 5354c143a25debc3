// EXITINFO.BBS: a record of any content and length (the door reads at least the 476 bytes it
// interprets) comes back byte for byte, and after the door's changes every byte it does not
// own is as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/base/exit_info_record.h"
#include "fuzz/check.h"

namespace {
using cs::ExitInfoRecord;

// The bytes the door writes: both phone fields, the four flag sets, the security level.
bool Owned(std::size_t i) {
  auto in = [i](std::size_t from, std::size_t n) { return i >= from && i < from + n; };
  return in(ExitInfoRecord::kDataPhone, 1 + ExitInfoRecord::kPhoneWidth) ||
         in(ExitInfoRecord::kVoicePhone, 1 + ExitInfoRecord::kPhoneWidth) ||
         in(ExitInfoRecord::kFlags, 4) || in(ExitInfoRecord::kSecurityLevel, 2);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() < ExitInfoRecord::kSize) return 0;
  ExitInfoRecord rec;
  rec.SetBytes(bytes);
  FUZZ_CHECK(rec.Bytes() == bytes);
  // Everything the door reads.
  FUZZ_CHECK(rec.LogonPassword().size() <= ExitInfoRecord::kLogonPasswordWidth);
  FUZZ_CHECK(rec.DataPhone().size() <= ExitInfoRecord::kPhoneWidth);
  FUZZ_CHECK(rec.VoicePhone().size() <= ExitInfoRecord::kPhoneWidth);
  (void)rec.ScreenLength();

  // The door's changes, with texts of any length taken from the record's own bytes.
  rec.SetDataPhone(bytes.substr(0, data[0] % 20));
  rec.SetVoicePhone(bytes.substr(20, data[1] % 20));
  for (int set = 1; set <= 4; ++set)
    rec.SetFlags(set, static_cast<std::uint8_t>(rec.Flags(set) ^ data[2 + set]));
  rec.SetSecurityLevel(static_cast<std::uint16_t>(data[7] | (data[8] << 8)));
  const std::string out = rec.Bytes();
  FUZZ_CHECK(out.size() == bytes.size());
  for (std::size_t i = 0; i < out.size(); ++i) FUZZ_CHECK(Owned(i) || out[i] == bytes[i]);
  FUZZ_CHECK(rec.DataPhone() == bytes.substr(0, std::min<std::size_t>(data[0] % 20, 12)));
  return 0;
}
