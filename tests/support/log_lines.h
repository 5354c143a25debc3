#pragma once

// cs.log read back: its lines, and its event lines (those the session writes indented by two
// blanks, between the start and end stamps).

#include <string>
#include <string_view>
#include <vector>

namespace cs::testing {

// The complete lines of a log (each ends in CR LF; a last line still being written is left
// out).
inline std::vector<std::string> LogLines(std::string_view log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    lines.emplace_back(log.substr(start, end - start));
  return lines;
}

// The event lines of a log, in order.
inline std::vector<std::string> LogEvents(std::string_view log) {
  std::vector<std::string> events;
  for (auto& line : LogLines(log))
    if (line.rfind("  ", 0) == 0) events.push_back(std::move(line));
  return events;
}

}  // namespace cs::testing
