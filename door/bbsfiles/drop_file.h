#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "door/base/door.h"

namespace cs {

inline constexpr int kDropFileLines = 12;
// Each drop-file line is read into a buffer of this many characters.
inline constexpr std::size_t kDropFileLineWidth = 75;

// One line read at `pos`: the characters before the next line end (CR LF, or a lone LF as
// Unix-born files have), at most kDropFileLineWidth of them; a longer line is split and its
// rest is the next line. Without a line end the characters left are taken, and it is an
// error when they do not fill the buffer (end of file). `pos` moves past what was consumed.
std::string ReadDropFileLine(std::string_view bytes, std::size_t& pos, bool& error);

// The twelve lines of a drop file; `error_line` is the first of lines 1..11 that could not be
// read (0 when none). A short or missing 12th line is kept as read; later lines are ignored.
struct DropFileLines {
  std::array<std::string, kDropFileLines> lines;
  int error_line = 0;
};
DropFileLines ParseDropFileLines(std::string_view bytes);

// Line 5, e.g. "2400 BAUD,N,8,1" or "2400 BAUD-R,N,8,1": the speed before the first blank, the
// parity letter after the first comma and the data-bits digit two places further on. A line
// with no blank takes the number it starts with; one without a comma, or without a data-bits
// digit of 5 to 8, runs at no parity and 8 data bits.
struct LineSettings {
  std::int32_t baud = 0;
  LineParity parity = LineParity::None;
  int data_bits = 8;
};
LineSettings ParseLineSettings(std::string_view line);

// What the session takes from the lines; `time_of_day` is now, in seconds after midnight.
DropFileInfo InterpretDropFile(const std::array<std::string, kDropFileLines>& lines,
                               double time_of_day);

// The drop file at `path` read and split into its lines; nothing when there is no file or it
// cannot be read. More than twelve full lines with their line ends is never read.
std::optional<DropFileLines> ReadDropFileLines(const std::filesystem::path& path);

}  // namespace cs
