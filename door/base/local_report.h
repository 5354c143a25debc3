#pragma once

#include <string_view>

#include "door/base/door.h"

namespace cs {

// Reports that only the sysop sees, on the local screen (the caller's line is not touched).
// A fatal report starts on a screen cleared in blinking bright white on black, with
// or without the bell, and goes on in light grey.
enum class Bell { Quiet, Ring };
void BeginFatalReport(Door& door, Bell bell);
// Text in a colour on black at the cursor, without or with a line end.
void ReportText(Door& door, Fore fg, std::string_view text);
void ReportLine(Door& door, Fore fg, std::string_view text);

// The text and a line end on the local screen, in its present colour.
void ShowLocal(Door& door, std::string_view text);
// ShowLocal, and the same text as an event line of cs.log: the log's two-blank indent, then
// the text without the blanks it may start with on the screen.
void ShowAndLog(Door& door, std::string_view text);

// Hands a report to door.report_copy (nobody may be watching the local screen): the report
// that now stands on the local screen, its rows that are not blank; or one line.
void CopyReportFromScreen(Door& door);
void CopyReportLine(Door& door, std::string_view line);

}  // namespace cs
