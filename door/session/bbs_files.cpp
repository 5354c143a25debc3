/*
 * Reads and writes the BBS files a session depends on: the drop file, EXITINFO.BBS, and the user
 * base's failure report. Every path is resolved against door.work_dir. Each failure is logged
 * through LogWhySessionEnds. A fatal one then draws a sysop report, copies it from the screen,
 * waits, and throws SessionStop. ReadDropFile and ReadExitInfo's unreadable case instead return a
 * result for the caller to act on.
 */
#include "door/session/bbs_files.h"

#include "door/base/colours.h"
#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "platform/ascii_text.h"
#include "platform/files.h"

namespace cs {

namespace {

void ShowInvalidDropFile(Door& door) {
  BeginFatalReport(door, Bell::Ring);
  ReportText(door, colour::Blink + colour::White, "INVALID DROP FILE SPECIFIED:");
  ReportLine(door, colour::LightGrey, " This program supports . .  .");
  door.machine.screen.NewLine();
  // Moves to column 10 of the new row, so the supported drop file line is indented under the
  // heading.
  door.machine.screen.SetCursor(door.machine.screen.CursorRow(), 10);
  ReportLine(door, colour::LightGrey, "DORINFOx.DEF   from Remote Access ONLY");
}

std::filesystem::path ResolvedExitInfoPath(Door& door) {
  return ResolvePath(ExitInfoPath(door.cfg.DropFilePath), door.work_dir);
}

void ShowExitInfoMissing(Door& door) {
  BeginFatalReport(door, Bell::Ring);
  ReportText(door, colour::Blink + colour::White, "UNABLE TO LOCATE EXITINFO.BBS:");
  ReportLine(door, colour::LightGrey, " This is a required file and is created by RA.");
  door.machine.screen.NewLine();
  ReportLine(door, colour::LightGrey,
             "Run CSCFG.EXE and make sure that CS is looking in the same directory");
  ReportLine(door, colour::LightGrey,
             "as RA.EXE. If problems persist, see your manual for support numbers.");
}

void ShowExitInfoReadError(Door& door) {
  BeginFatalReport(door, Bell::Quiet);
  door.machine.screen.NewLine();
  ReportText(door, colour::Blink + colour::White, "ERROR READING EXITINFO.BBS --- ");
  ReportLine(door, colour::LightGrey, "Terminal error. Going down.");
}

// Copies the report from the screen, waits five seconds and marks the session local before
// stopping. Being [[noreturn]] lets the switch cases in ReadExitInfo end without a break.
[[noreturn]] void EndAfterReport(Door& door) {
  CopyReportFromScreen(door);
  door.machine.clock.WaitSeconds(5);
  door.session.LocalMode = true;
  throw SessionStop{};
}

// The sysop's report of a user base the door cannot work without, then the end.
[[noreturn]] void FatalUserBaseReport(Door& door, std::string_view text) {
  TextScreen& screen = door.machine.screen;
  screen.SetColour(colour::Blink + colour::White, colour::Black);
  // The text area is cleared first, so the report stands alone on the screen. Unlike
  // EndAfterReport, LocalMode is left as it is.
  screen.ClearTextArea();
  screen.Print(text);
  screen.SetColour(colour::LightGrey, colour::Black);
  CopyReportFromScreen(door);
  door.machine.clock.WaitSeconds(5);
  throw SessionStop{};
}

}  // namespace

void LogWhySessionEnds(Door& door, const std::string& why) {
  LogLine(door, "  !!! " + why + " - session ended. !!!");
}

DropFileResult ReadDropFile(Door& door) {
  // The upper-casing is stored back into the settings. Both the DORINFO test and the path that is
  // opened use the upper-cased form, so c:\ra\dorinfo1.def passes the test.
  door.cfg.DropFilePath = UpperCase(door.cfg.DropFilePath);
  const auto path = ResolvePath(door.cfg.DropFilePath, door.work_dir);
  const auto parsed = ReadDropFileLines(path);
  // The file is read before the name is tested. A name without DORINFO and an unreadable file show
  // the same screen report, but the log names which one it was, the name test taking precedence.
  if (door.cfg.DropFilePath.find("DORINFO") == std::string::npos || !parsed) {
    ShowInvalidDropFile(door);
    CopyReportFromScreen(door);
    LogWhySessionEnds(door, door.cfg.DropFilePath.find("DORINFO") == std::string::npos
                                ? "Drop file " + door.cfg.DropFilePath + " is not a DORINFOx.DEF"
                                : "Unable to read the drop file " + path.string());
    door.machine.clock.WaitSeconds(3);
    return DropFileResult::NotFound;
  }
  // A nonzero error_line is the first missing line; this case is only logged, with no screen
  // report and no wait.
  if (parsed->error_line != 0) {
    LogWhySessionEnds(door, "The drop file " + path.string() + " lacks line " +
                                std::to_string(parsed->error_line));
    return DropFileResult::Short;
  }
  door.drop = InterpretDropFile(parsed->lines, door.machine.clock.TimeOfDay());
  // A speed of 0 in the drop file is taken as a local caller.
  if (door.drop.BbsBaud == 0) door.session.LocalMode = true;
  return DropFileResult::Read;
}

ExitInfoResult ReadExitInfo(Door& door) {
  const auto path = ResolvedExitInfoPath(door);
  // A run killed while it saved the record may have left its temporary beside it.
  RemoveStaleTemporaries(path);
  ExitInfoFile file = ReadExitInfoFile(path);
  // Missing and the two size errors end inside EndAfterReport, which never returns, so no case
  // falls through into the next.
  switch (file.status) {
    case ExitInfoRead::Missing:
      LogWhySessionEnds(door, "Unable to locate EXITINFO.BBS at " + path.string());
      ShowExitInfoMissing(door);
      EndAfterReport(door);
    case ExitInfoRead::Unreadable:
      LogWhySessionEnds(door, "Unable to read EXITINFO.BBS at " + path.string());
      // The file exists but could not be read; only the log records it, and the caller decides
      // what follows.
      return ExitInfoResult::NoAccess;
    case ExitInfoRead::Short:
    case ExitInfoRead::TooLong:
      LogWhySessionEnds(
          door, "Error reading EXITINFO.BBS at " + path.string() + " (not the size of a record)");
      ShowExitInfoReadError(door);
      EndAfterReport(door);
    case ExitInfoRead::Read:
      break;
  }
  door.exit_info = std::move(file.record);
  return ExitInfoResult::Read;
}

bool WriteExitInfo(Door& door) {
  const FileSaveResult saved = WriteExitInfoFile(ResolvedExitInfoPath(door), door.exit_info);
  if (saved.ok) return true;
  LogLine(door, "  !!! Unable to write EXITINFO.BBS (" + saved.error +
                    ") - the caller's record was not updated. !!!");
  return false;
}

void ReportUserBaseFailure(Door& door, UserBaseScan scan) {
  // Scanned, and any other status, returns without logging or showing anything.
  if (scan != UserBaseScan::Missing && scan != UserBaseScan::ReadError) return;
  const std::string path = ResolvePath(door.cfg.UsersBbsPath, door.work_dir).string();
  if (scan == UserBaseScan::Missing) {
    LogWhySessionEnds(door, "Unable to locate USERS.BBS at " + path);
    // FatalUserBaseReport never returns, so the read-error lines below run only for ReadError.
    FatalUserBaseReport(door, "UNABLE TO LOCATE USERS.BBS");
  }
  LogWhySessionEnds(door, "Error reading USERS.BBS at " + path);
  FatalUserBaseReport(door, "ERROR READING USERS.BBS");
}

}  // namespace cs
