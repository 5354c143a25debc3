// The drop file (DORINFOx.DEF): any bytes give twelve lines, the line settings and what the
// session takes from them.
#include "door/bbsfiles/drop_file.h"

#include <cstdint>
#include <string_view>

#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const cs::DropFileLines lines = cs::ParseDropFileLines(bytes);
  FUZZ_CHECK(lines.error_line >= 0 && lines.error_line <= 11);
  for (const auto& l : lines.lines) FUZZ_CHECK(l.size() <= cs::kDropFileLineWidth);
  const cs::LineSettings line = cs::ParseLineSettings(lines.lines[4]);
  FUZZ_CHECK(line.data_bits >= 5 && line.data_bits <= 8);
  for (double time_of_day : {0.0, 43200.0, 86399.0})
    cs::InterpretDropFile(lines.lines, time_of_day);
  return 0;
}
