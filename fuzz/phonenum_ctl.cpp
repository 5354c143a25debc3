// PHONENUM.CTL: the file read piece by piece from disk gives the same pieces as the bytes taken
// apart in memory, and every piece is tested against the caller's numbers.
#include "door/bbsfiles/phonenum_ctl.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "door/bbsfiles/line_reader.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile file;
  constexpr std::size_t kWindow = 45;  // as the door reads PHONENUM.CTL
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  file.Set(bytes);
  cs::LinePieceReader reader(file.Path(), kWindow);
  FUZZ_CHECK(reader.IsOpen());
  std::size_t pos = 0;
  std::string piece;
  for (int guard = 0;; ++guard) {
    FUZZ_CHECK(guard <= static_cast<int>(size) + 1);
    const cs::LinePiece want = cs::TakeLinePiece(bytes.substr(pos), kWindow);
    const bool more = reader.Read(piece);
    FUZZ_CHECK(piece == want.value);
    FUZZ_CHECK(more == !want.error);
    FUZZ_CHECK(want.value.size() <= kWindow);
    cs::PhoneNumCtlLabel(piece, "314-555-1234", "555-4321");
    if (!more) break;
    FUZZ_CHECK(want.consumed > 0);
    pos += want.consumed;
  }
  return 0;
}
