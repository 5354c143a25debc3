#include "door/session/start_up.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "config/settings_file.h"
#include "door/base/colours.h"
#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/base/working_settings.h"
#include "door/bbsfiles/drop_file.h"
#include "door/console/output.h"
#include "door/dialing/weekday.h"
#include "door/modem/modem.h"
#include "door/session/bbs_files.h"
#include "platform/files.h"
#include "window/settings_report.h"

namespace cs {

namespace {

// Fatal start-up conditions leave their report on the screen for a while, then end the
// session without touching the port.
[[noreturn]] void EndAfterPause(Door& door, double seconds) {
  CopyReportFromScreen(door);
  door.machine.clock.WaitSeconds(seconds);
  door.session.LocalMode = true;
  throw SessionStop{};
}

std::string WithoutDashes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
  return text;
}

void ShowLogUnavailable(Door& door, std::string_view why) {
  TextScreen& screen = door.machine.screen;
  screen.SetColour(colour::LightGrey, colour::Black);
  screen.ClearTextArea();
  ReportText(door, colour::Yellow, "ACTIVITY LOG UNAVAILABLE: ");
  ReportLine(door, colour::LightGrey, why);
  ReportLine(door, colour::LightGrey, "This session goes on without writing cs.log.");
  CopyReportFromScreen(door);
}

}  // namespace

void DeriveWorkingValues(Door& door) {
  door.cfg = DeriveWorkingSettings(door.settings);
  door.session.FastWrite = !door.cfg.SnowChecking;
  door.session.Handshake = HandshakeFor(door.cfg);
}

void PrepareActivityLog(Door& door) {
  const auto path = FindInFolder(door.work_dir, "cs.log");
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    // An empty append tells whether the log can be written at all.
    if (AppendToExistingFile(path, "")) return;
    door.log_unavailable = true;
    ShowLogUnavailable(door, "cs.log cannot be opened for writing.");
    door.machine.clock.WaitSeconds(3);
    return;
  }
  switch (CreateNewFile(path)) {
    case CreateResult::Created:
      LogLine(door, "Call Sentinel LOG CREATED AT " + ClockTimeText(door) + " on " +
                        ClockDateText(door) + ".");
      LogLine(door, " ");
      LogLine(door, " ");
      return;
    case CreateResult::AlreadyExists:
      return;  // another node made it a moment ago, with its heading
    case CreateResult::Failed:
      door.log_unavailable = true;
      ShowLogUnavailable(door, "cs.log cannot be created in the door's folder.");
      door.machine.clock.WaitSeconds(3);
      return;
  }
}

void SetLineSpeeds(Door& door) {
  door.session.ConnectSpeed = door.drop.BbsBaud;
  door.session.PortSpeed = door.cfg.LockedPort ? door.cfg.LockedBaud : door.drop.BbsBaud;
}

void OpenSerialPort(Door& door) {
  if (door.session.LocalMode) return;
  PortSettings port;
  port.port = door.drop.ComPort;
  port.data_bits = door.drop.DataBits;
  port.parity = door.drop.Parity;
  // A locked port is already set up by the BBS: speed 0 leaves speed and line format alone.
  port.speed = door.cfg.LockedPort ? 0 : door.drop.BbsBaud;
  port.handshake = door.session.Handshake;
  SerialPort& serial = door.machine.serial;
  if (!serial.Open(port)) {
    BeginFatalReport(door, Bell::Ring);
    ReportText(door, colour::Blink + colour::White,
               "UNABLE TO OPEN COM" + std::to_string(door.drop.ComPort) + ":");
    ReportLine(door, colour::LightGrey, " " + serial.LastError());
    // The port's own reason names the port already ("COM1 (/dev/ttyS0) cannot be opened: ...").
    const std::string com = "COM" + std::to_string(door.drop.ComPort);
    const std::string error = serial.LastError();
    LogWhySessionEnds(
        door, error.rfind(com + " ", 0) == 0 ? error : "Unable to open " + com + ": " + error);
    EndAfterPause(door, 5);
  }
  door.session.PortOpened = true;
  serial.SetCarrierWatch(CarrierWatchMode::GiveUp);
  // A port that cannot report the carrier is told to the sysop: on it a connected caller and
  // an empty line look alike.
  if (const std::string warning = serial.Warning(); !warning.empty()) {
    TextScreen& screen = door.machine.screen;
    screen.SetColour(colour::Yellow, colour::Black);
    screen.Print(warning);
    screen.NewLine();
    CopyReportLine(door, warning);
    door.machine.clock.WaitSeconds(3);
  }
}

void StartUp(Door& door) {
  door.TimeRunning = true;

  door.session.StartTime = ClockTimeText(door);

  // An editor's save that was killed may have left its temporaries beside CS.CFG.
  RemoveStaleSaveTemporaries(door.work_dir);
  LoadedSettings loaded = LoadSettings(SettingsReader::Door, door.work_dir);
  if (!SettingsUsable(loaded.result)) {
    ShowSettingsLoadReport(door.machine.screen, SettingsReader::Door, loaded.result);
    EndAfterPause(door, 5);
  }
  door.settings = std::move(loaded.settings);

  DeriveWorkingValues(door);
  PrepareActivityLog(door);

  if (ReadDropFile(door) != DropFileResult::Read) {
    door.session.LocalMode = true;
    throw SessionStop{};
  }
  if (ReadExitInfo(door) != ExitInfoResult::Read) {
    door.session.LocalMode = true;
    throw SessionStop{};
  }

  SetLineSpeeds(door);
  OpenSerialPort(door);
  if (CarrierPresent(door)) {
    ClearScreen(door, colour::LightGrey, colour::Black);
  } else {
    // A caller gone before the door started is found by the first greeting, once his
    // session's start is logged; the modem, in command mode, is not sent the clearing.
    door.machine.screen.SetColour(colour::LightGrey, colour::Black);
    door.machine.screen.ClearTextArea();
  }
}

void AlreadyValidatedCheck(Door& door) {
  const std::int32_t level = TextToNumber(door.drop.UserSecurity, 32);
  if (level < door.cfg.NewUserSecurity || door.session.LocalMode || level == door.cfg.SysopSecurity)
    return;
  BlankLines(door, 2);
  SendLine(door, colour::Yellow, colour::Black,
           "  You are already a validated user of " + door.cfg.BbsName + ".");
  BlankLines(door, 1);
  SendLine(door, colour::LightMagenta, colour::Black, "  Returning you to the BBS . . . ..");
  BlankLines(door, 1);
  door.machine.clock.WaitSeconds(2);
  throw SessionStop{};
}

void WeekendRelease(Door& door) {
  if (!door.cfg.WeekendRelease) return;
  const Date today = door.machine.clock.Today();
  const std::string weekday = WeekdayName(today);
  if (weekday != "Saturday" && weekday != "Sunday") return;
  if (door.cfg.LongDistance) {
    LogLine(door, "  Long distance hours overridden - it's " + weekday + "!");
    door.cfg.LdStartHour = 0;
    door.cfg.LdEndHour = 25;
  }
  if (door.cfg.TollCalling) {
    LogLine(door, "  Toll hours have been overridden - it's " + weekday + "!");
    door.cfg.TollStartHour = 0;
    door.cfg.TollEndHour = 25;
  }
}

void StartOfSession(Door& door) {
  door.session.DataNumber = WithoutDashes(door.exit_info.DataPhone());
  door.session.VoiceNumber = WithoutDashes(door.exit_info.VoicePhone());
  LogLine(door, ClockTimeText(door) + " " + ClockDateText(door) + " CS SESSION START, " +
                    door.drop.UserName + " online.");
  LogLine(door, "  Connect speed from BBS -" + NumberText(door.session.ConnectSpeed) + " baud.");
  WeekendRelease(door);
}

}  // namespace cs
