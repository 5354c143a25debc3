/*
 * Reads a BBS drop file. ReadDropFileLines fetches a bounded start of the file, and
 * ParseDropFileLines cuts it into twelve lines, stopping at the first unreadable one.
 * InterpretDropFile then takes the session's name, line settings, port, ANSI flag, security and
 * deadline from those lines.
 */
#include "door/bbsfiles/drop_file.h"

#include <algorithm>
#include <cmath>

#include "door/base/working_settings.h"
#include "platform/ascii_text.h"
#include "platform/files.h"

namespace cs {

std::string ReadDropFileLine(std::string_view bytes, std::size_t& pos, bool& error) {
  error = false;
  const std::string_view rest = pos < bytes.size() ? bytes.substr(pos) : std::string_view();
  // Looking one character past the width lets a line of exactly 75 characters still find its LF at
  // index 75. Its line end is then consumed rather than read as an empty next line.
  const std::size_t scan = std::min(rest.size(), kDropFileLineWidth + 1);
  for (std::size_t i = 0; i < scan; ++i) {
    if (rest[i] == '\n') {
      pos += i + 1;
      return std::string(rest.substr(0, i));
    }
    if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') {
      pos += i + 2;
      return std::string(rest.substr(0, i));
    }
  }
  const std::size_t take = std::min(rest.size(), kDropFileLineWidth);
  pos += take;
  // An 80-character line gives 75 characters here and its last 5 on the next call; only a rest
  // shorter than 75 with no line end is an error.
  error = take < kDropFileLineWidth;
  return std::string(rest.substr(0, take));
}

DropFileLines ParseDropFileLines(std::string_view bytes) {
  DropFileLines out;
  std::size_t pos = 0;
  for (int i = 0; i < kDropFileLines; ++i) {
    bool error = false;
    out.lines[static_cast<std::size_t>(i)] = ReadDropFileLine(bytes, pos, error);
    if (error && i + 1 < kDropFileLines) {
      out.error_line = i + 1;
      return out;
    }
  }
  return out;
}

LineSettings ParseLineSettings(std::string_view line) {
  LineSettings s;
  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  const std::size_t blank = line.find(' ', start);
  s.baud =
      TextToNumber(line.substr(start, blank == std::string_view::npos ? blank : blank - start), 32);
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return s;
  if (comma + 1 < line.size()) {
    switch (UpperAscii(line[comma + 1])) {
      case 'E':
        s.parity = LineParity::Even;
        break;
      case 'O':
        s.parity = LineParity::Odd;
        break;
      default:
        s.parity = LineParity::None;
        break;
    }
  }
  // For "2400 BAUD,N,8,1" the comma is at index 9, so the digit read is at index 12, the '8'.
  const int bits = comma + 3 < line.size() ? TextToNumber(line.substr(comma + 3, 1)) : 0;
  // A line the port could not be opened with runs at the usual 8 data bits.
  s.data_bits = bits >= 5 && bits <= 8 ? bits : 8;
  return s;
}

DropFileInfo InterpretDropFile(const std::array<std::string, kDropFileLines>& lines,
                               double time_of_day) {
  DropFileInfo info;
  info.UserName = lines[6] + " " + lines[7];
  const LineSettings line = ParseLineSettings(lines[4]);
  info.BbsBaud = line.baud;
  info.Parity = line.parity;
  info.DataBits = line.data_bits;
  info.ComPort = lines[3].size() >= 4 ? TextToNumber(std::string_view(lines[3]).substr(3, 1)) : 0;
  const std::int32_t minutes = std::min<std::int32_t>(TextToNumber(lines[11], 32), 60);
  info.AnsiFlag = TextToNumber(lines[9]);
  info.UserSecurity = lines[10];
  info.SessionDeadline = static_cast<std::int32_t>(std::lround(time_of_day + minutes * 60.0));
  return info;
}

std::optional<DropFileLines> ReadDropFileLines(const std::filesystem::path& path) {
  // Twelve lines of 75 characters, each with CR LF, come to 924 bytes.
  constexpr std::size_t kDropFileReadLimit = kDropFileLines * (kDropFileLineWidth + 2);
  const auto bytes = FileExists(path) ? ReadFileStart(path, kDropFileReadLimit) : std::nullopt;
  if (!bytes) return std::nullopt;
  return ParseDropFileLines(*bytes);
}

}  // namespace cs
