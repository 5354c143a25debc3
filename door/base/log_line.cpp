#include "door/base/log_line.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/visible_text.h"

namespace cs {

std::string ClockTimeText(Door& door) {
  const long t = static_cast<long>(door.machine.clock.TimeOfDay()) % kSecondsPerDay;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

std::string ClockDateText(Door& door) {
  const Date d = door.machine.clock.Today();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

void LogLine(Door& door, const std::string& text) {
  // Names and answers from outside files land in these lines: a CR, LF or ESC among them
  // must not start a forged line or put terminal commands into the log.
  AppendToExistingFile(FindInFolder(door.work_dir, "cs.log"), VisibleControls(text) + "\r\n");
}

}  // namespace cs
