// CS.CFG: any bytes are read into 33 values (or an error line) and written back out.
#include <cstdint>
#include <string_view>

#include "config/settings_file.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const cs::ParsedSettings parsed = cs::ParseSettings(bytes);
  FUZZ_CHECK(parsed.error_line >= 0 && parsed.error_line <= 32);
  // The reader never takes more than its windows allow.
  std::size_t taken = 0;
  for (const auto& v : parsed.settings.values) taken += v.size();
  FUZZ_CHECK(taken <= cs::kSettingsReadLimit);
  // Values that fit a line of the file (with its CR LF inside the reader's window) are read
  // back as written.
  bool fit = true;
  for (const auto& v : parsed.settings.values) fit = fit && v.size() + 2 <= cs::SettingsReadWindow;
  const std::string written = cs::FormatSettings(parsed.settings);
  if (fit) FUZZ_CHECK(cs::ParseSettings(written).settings.values == parsed.settings.values);
  return 0;
}
