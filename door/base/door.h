#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "door/base/exit_info_record.h"
#include "door/base/working_settings.h"
#include "platform/ansi_terminal.h"
#include "platform/machine.h"
#include "platform/screen_colours.h"
#include "platform/serial_port.h"
#include "platform/version.h"

namespace cs {

// What every ANSI control sequence the door sends starts with.
inline constexpr std::string_view kAnsiPrefix = "\x1b[";

// The door's working state (owned by start-up; read by every concern).
struct SessionState {
  bool LocalMode = false;
  std::int32_t ConnectSpeed = 0;
  std::int32_t PortSpeed = 0;
  HandshakeKind Handshake = HandshakeKind::Cts;
  // The local screen is written straight into video memory; off (snow checking) every write
  // waits for the display's retrace.
  bool FastWrite = true;
  std::string StartTime;  // hh:mm:ss
  bool CallBackStarted = false;
  std::string DataNumber, VoiceNumber;
  std::string DialNumber;
  std::string SessionPassword;
  bool LongDistanceCall = false;
  bool LockOut = false;
  bool PortOpened = false;  // the serial port was opened at start-up (or again after)
  // The door itself broke the connection last (HangUp); a new call-back connection clears it.
  bool DoorHungUp = false;
};

// What the drop file told about the caller and the line.
struct DropFileInfo {
  std::string UserName;
  int ComPort = 0;
  std::int32_t BbsBaud = 0;
  LineParity Parity = LineParity::None;
  int DataBits = 8;
  int AnsiFlag = 0;
  std::string UserSecurity;
  std::int32_t SessionDeadline = 0;  // seconds after midnight of the starting day
};

// The colour state last sent to the caller's terminal; each part is unknown until it is sent.
struct CurrentColour {
  std::optional<Colour> fg;  // the foreground's colour, its brightness included
  std::optional<Colour> bg;
  std::optional<bool> bright;
  std::optional<bool> blink;
};

// The status band's memory between refreshes, and the time-limit marks.
struct StatusState {
  std::string text;                // the status text last built
  std::int32_t last_rebuild = -1;  // whole seconds
  int scroll = 0;                  // 1-based; 0 is before the first character
  std::string band;                // the 80 characters last built
  std::int32_t now = 0;            // time of day at the latest refresh
  bool expiry_handled = false;
  bool warning_shown = false;
  bool hot_keys_armed = false;
  // Hot keys (one bit each) whose action is running, and those pressed again meanwhile.
  unsigned hot_keys_running = 0;
  unsigned hot_keys_pending = 0;
  // The sysop's return question (Alt-X) has made the session local for its own prompt.
  bool local_for_question = false;
  // Midnight: the time of day last seen, and a day's seconds once the day has turned.
  double last_time_of_day = -1;
  std::int32_t day_offset = 0;
};

// Everything the door's parts share for the life of one session, and the machine they run on.
struct Door {
  explicit Door(Machine& m, std::filesystem::path folder = ".")
      : machine(m), work_dir(std::move(folder)) {}

  Machine& machine;
  // The folder that holds CS.CFG, CSPHONE.CTL and cs.log (the door's current directory).
  std::filesystem::path work_dir;

  Settings settings;
  WorkingSettings cfg;
  SessionState session;
  DropFileInfo drop;
  ExitInfoRecord exit_info;
  CurrentColour colour;
  std::int32_t WaitStart = 0;
  int InactivityLimit = 0;
  bool TimeRunning = false;
  StatusState status;
  // How many '+' in a row ended what was last sent to the caller (Transmit keeps it below 3).
  int plus_run = 0;

  // Renders raw text with its own escape codes on the local screen (made on first use).
  std::shared_ptr<AnsiTerminal> raw_console;
  // cs.log could be neither found nor created: lines are dropped, the session goes on.
  bool log_unavailable = false;
  // Where the sysop's local reports are copied line by line besides the local screen (the
  // real door, when it runs headless: standard error); empty: the screen only.
  std::function<void(std::string_view)> report_copy;
};

}  // namespace cs
