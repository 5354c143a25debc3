#pragma once

#include <string_view>

#include "door/base/door.h"

namespace cs {

// Reports that only the sysop sees, on the local screen (the caller's line is not touched).
// A fatal report starts on a screen cleared in blinking bright white on black (31 on 0), with
// or without the bell, and goes on in light grey.
void BeginFatalReport(Door& door, bool beep);
// Text in a colour on black at the cursor, without or with a line end.
void ReportText(Door& door, int fg, std::string_view text);
void ReportLine(Door& door, int fg, std::string_view text);

// Hands a report to door.report_copy (nobody may be watching the local screen): the report
// that now stands on the local screen, its rows that are not blank; or one line.
void CopyReportFromScreen(Door& door);
void CopyReportLine(Door& door, std::string_view line);

}  // namespace cs
