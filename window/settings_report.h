#pragma once

#include "config/settings_file.h"
#include "platform/text_screen.h"

namespace cs {

// The report of a CS.CFG that could not be loaded, on the local screen: the door's and the
// editor's differ in the bell and in their advice. A load that can go on draws nothing. The
// caller then waits 5 seconds and ends (the door through its session end, the editor by ending
// the program).
void ShowSettingsLoadReport(TextScreen& screen, SettingsReader reader, SettingsLoad result);

}  // namespace cs
