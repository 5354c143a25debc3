// The local ANSI interpretation: any bytes (text files, art, what a caller sends) draw into
// the screen without harm, and give the same screen whole or written byte by byte.
#include "platform/ansi_terminal.h"

#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "platform/text_screen.h"

namespace {

bool SameScreen(const cs::TextScreen& a, const cs::TextScreen& b) {
  if (a.CursorRow() != b.CursorRow() || a.CursorCol() != b.CursorCol()) return false;
  for (int r = 1; r <= cs::kScreenRows; ++r)
    for (int c = 1; c <= cs::kScreenCols; ++c)
      if (a.At(r, c).ch != b.At(r, c).ch || a.At(r, c).attr != b.At(r, c).attr) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int rows = 1 + data[0] % cs::kScreenRows;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  cs::TextScreen whole_screen, byte_screen;
  cs::AnsiTerminal whole(whole_screen, rows);
  whole.Write(bytes);
  cs::AnsiTerminal by_byte(byte_screen, rows);
  for (std::size_t i = 0; i < bytes.size(); ++i) by_byte.Write(bytes.substr(i, 1));
  FUZZ_CHECK(SameScreen(whole_screen, byte_screen));
  FUZZ_CHECK(whole_screen.CursorRow() >= 1 && whole_screen.CursorRow() <= rows);
  return 0;
}
