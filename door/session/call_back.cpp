#include "door/session/call_back.h"

#include <algorithm>
#include <string>

#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/base/session_time.h"
#include "door/base/working_settings.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

// Dials in a row that end without a counted result (an incoming RING, NO DIALTONE, an OK
// instead of a dial) before the attempt counts as failed all the same: collisions are not the
// caller's fault, but a line that rings without end must not keep the door dialling for ever.
constexpr int kUncountedRun = 3;

// Seconds the receive buffer is emptied at most before the modem is initialised.
constexpr int kLongestDrain = 5;

ModemResult Command(Door& door, std::string_view command, int timeout) {
  door.InactivityLimit = timeout;
  return ModemCommand(door, command, timeout);
}

void PrepareModem(Door& door) {
  SessionState& s = door.session;
  ShowLocal(door, "Initializing modem for calling out.");
  s.CallBackStarted = true;
  // Six more minutes for the caller to answer the call-back.
  door.drop.SessionDeadline += 360;
  // What the line still holds is dropped until it falls silent, or for a few seconds at most:
  // a line that never falls silent (noise) must not keep the door from calling.
  const std::int32_t draining_since = NowSeconds(door);
  do {
    door.machine.serial.DiscardInput();
  } while (door.machine.serial.Available() > 0 &&
           ElapsedSeconds(door, draining_since) < kLongestDrain);
  door.machine.clock.WaitSeconds(2);

  if (Command(door, ModemInitCommand(door.cfg.SpeakerMode), 10) == ResultPending) {
    ShowAndLog(door, "!!! Unable to initialize modem! Going down. !!!");
    throw SessionStop{};
  }
  if (door.cfg.SettlingTime != 0) door.machine.clock.WaitSeconds(door.cfg.SettlingTime);

  ShowLocal(door, "Initialization successful.");
  ShowLocal(door, "Call-Sentinel is calling " + door.drop.UserName + " at " + s.DialNumber + ".");
  ShowLocal(door, "Press ESCape to abort at anytime.");
  ShowLocal(door, "");
  door.machine.clock.WaitSeconds(1);

  std::string number = s.DialNumber;
  if (door.cfg.PbxDialing)
    number = door.cfg.PbxCode +
             std::string(static_cast<std::size_t>(std::max(door.cfg.PbxDelay, 0)), ',') + number;
  // Only what a modem can dial goes after ATD: nothing in a stored number or in the PBX code
  // may turn the dial command into other commands.
  s.DialNumber = DialableOnly(number);
}

// Switches the port to the speed of the new call, or only reports it on a locked port.
void FollowConnectSpeed(Door& door, std::int32_t speed) {
  SessionState& s = door.session;
  if (speed == s.PortSpeed) return;
  if (speed != s.ConnectSpeed) {
    LogLine(door, "  Old baud rate was" + NumberText(s.ConnectSpeed) + " baud.");
    LogLine(door, "  New baud rate is" + NumberText(speed) + " baud.");
  }
  if (door.cfg.LockedPort) return;
  s.Handshake = HandshakeFor(door.cfg);
  s.PortSpeed = speed;
  s.ConnectSpeed = speed;
  // Opening the open port again sets it up at the new speed; the call stays on line.
  SerialPort& port = door.machine.serial;
  if (!port.Open(PortSettings{door.drop.ComPort, door.drop.DataBits, door.drop.Parity, speed,
                              s.Handshake})) {
    // Without a port the caller could neither be asked nor heard: say why and stop.
    ShowAndLog(door, "  !!! Unable to set up COM" + std::to_string(door.drop.ComPort) + " at" +
                         NumberText(speed) + " baud: " + port.LastError() + " !!!");
    throw SessionStop{};
  }
  port.SetCarrierWatch(CarrierWatchMode::GiveUp);
  s.PortOpened = true;
}

}  // namespace

void HangUpWhileCarrier(Door& door, double pause_seconds) {
  while (CarrierPresent(door)) {
    ShowLocal(door, "Hanging up.");
    HangUp(door, door.cfg.HangupMethod);
    door.machine.clock.WaitSeconds(pause_seconds);
  }
}

std::int32_t ConnectSpeedOf(ModemResult result, std::int32_t port_speed) {
  switch (result) {
    case ResultConnect:
      return 300;
    case ResultConnect1200:
      return 1200;
    case ResultConnect2400:
      return 2400;
    case ResultConnect4800:
      return 4800;
    case ResultConnect9600:
      return 9600;
    case ResultConnect19200:
      return 19200;
    case ResultPending:
      return port_speed;
    default:
      return 0;
  }
}

namespace {

// Where the dialling stands between attempts.
struct Dialling {
  int attempt = 1;
  int uncounted = 0;  // dials in a row without a counted result
  std::int32_t speed = 0;
  bool connected = false;
  bool aborted = false;
};

// Dials once; an OK to a dial command means nothing was dialled, so it dials again until a
// run of them.
ModemResult Dial(Door& door, const std::string& dial, Dialling& d) {
  for (;;) {
    door.machine.clock.WaitSeconds(1);
    const ModemResult result = Command(door, dial, 60);
    if (result != ResultOk || ++d.uncounted == kUncountedRun) return result;
  }
}

// What one dial's result shows, logs and does to the line, and what it counts.
void ActOnDialResult(Door& door, ModemResult result, bool run_full, Dialling& d) {
  switch (result) {
    case ResultAborted:
      LogLine(door, "  Verification terminated by local user.");
      HangUp(door, door.cfg.HangupMethod);
      ShowLocal(door, "Insuring that modem is on hook.");
      Command(door, "ATH0", 10);
      d.aborted = true;
      break;
    case ResultRing:
      ShowLocal(door, "An Inbound collision has occured.");
      break;
    case ResultError:
      ShowAndLog(door, "  Modem reports ERROR. Terminating.");
      if (CarrierPresent(door)) HangUp(door, door.cfg.HangupMethod);
      throw SessionStop{};
    case ResultNoDialTone:
      ShowLocal(door, "Most likely cause: an inbound collision.");
      ShowLocal(door, "Hanging up again...");
      LogLine(door, run_full
                        ? "  NO DIALTONE. A call collision has occurred."
                        : "  NO DIALTONE. A call collision has occurred. Attempt not counted.");
      HangUp(door, door.cfg.HangupMethod);
      break;
    case ResultOk:  // only at the end of a run of them, counted by the caller of this
      break;
    case ResultNoCarrier:
    case ResultBusy:
    case ResultNoAnswer:
      ++d.attempt;
      break;
    default:  // a connect result, or no answer in time
      d.speed = ConnectSpeedOf(result, door.session.PortSpeed);
      d.connected = true;
      door.session.DoorHungUp = false;
      break;
  }
}

}  // namespace

void CallBack(Door& door) {
  PrepareModem(door);
  const SessionState& s = door.session;
  // A limit of 0 or less would let counted failures run past it and dial for ever: it is
  // taken as a single try.
  const int limit = std::max(door.cfg.AttemptFailures, 1);
  const std::string dial =
      (door.cfg.DialMethod == setting::DialMethod::Tone ? "ATDT" : "ATDP") + s.DialNumber;

  Dialling d;
  while (true) {
    ShowLocal(door, "Call attempt number" + NumberText(d.attempt) + " of" + NumberText(limit) +
                        " maximum tries.");
    ShowAndLog(door, "  Calling " + s.DialNumber);
    const ModemResult result = Dial(door, dial, d);
    const bool collision = result == ResultRing || result == ResultNoDialTone;
    if (collision) ++d.uncounted;
    const bool run_full = d.uncounted == kUncountedRun;
    ActOnDialResult(door, result, run_full, d);
    if (run_full) {
      ShowAndLog(door, "  " + std::to_string(kUncountedRun) +
                           " uncounted dials in a row. Attempt counted.");
      ++d.attempt;
    }
    if (run_full || !collision) d.uncounted = 0;
    door.machine.clock.WaitSeconds(2);
    if (d.aborted || d.attempt == limit + 1 || d.connected) break;
  }

  if (d.aborted) throw SessionStop{};
  if (!d.connected) {
    ShowAndLog(door, "  Failure limit reached. Session terminated.");
    throw SessionStop{};
  }
  FollowConnectSpeed(door, d.speed);
}

}  // namespace cs
