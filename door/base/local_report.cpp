#include "door/base/local_report.h"

#include <algorithm>
#include <string>

#include "door/base/colours.h"
#include "door/base/log_line.h"

namespace cs {

void BeginFatalReport(Door& door, Bell bell) {
  TextScreen& screen = door.machine.screen;
  screen.SetColour(colour::Blink + colour::White, colour::Black);
  screen.ClearTextArea();
  if (bell == Bell::Ring) screen.Beep();
}

void ReportText(Door& door, Fore fg, std::string_view text) {
  door.machine.screen.SetColour(fg, colour::Black);
  door.machine.screen.Print(text);
}

void ReportLine(Door& door, Fore fg, std::string_view text) {
  ReportText(door, fg, text);
  door.machine.screen.NewLine();
}

void ShowLocal(Door& door, std::string_view text) {
  door.machine.screen.Print(text);
  door.machine.screen.NewLine();
}

void ShowAndLog(Door& door, std::string_view text) {
  ShowLocal(door, text);
  const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  LogLine(door, "  " + std::string(text.substr(start)));
}

void CopyReportFromScreen(Door& door) {
  if (!door.report_copy) return;
  // A row filled to its last column was wrapped by the screen, not ended: it is joined with
  // the next one, so that a long line (a path, a system's error) reaches the copy whole.
  std::string line;
  for (int row = 1; row <= kTextAreaRows; ++row) {
    const std::string text = door.machine.screen.RowText(row);
    line += text;
    if (text.back() != ' ' && row < kTextAreaRows) continue;
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) door.report_copy(line);
    line.clear();
  }
}

void CopyReportLine(Door& door, std::string_view line) {
  if (door.report_copy) door.report_copy(line);
}

}  // namespace cs
