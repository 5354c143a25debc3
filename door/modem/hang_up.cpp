#include "door/base/local_report.h"
#include "door/base/session_stop.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

constexpr int kDtrTries = 900;  // 2 ticks each: about 99 seconds
constexpr int kEscapeRounds = 10;

}  // namespace

void HangUp(Door& door, setting::HangupMethod method) {
  Machine& m = door.machine;
  m.clock.WaitTicks(6);
  // On a port whose DTR requests go unanswered only the escape code can break the call.
  if (method == setting::HangupMethod::DtrFirst && !m.serial.DtrTrusted())
    method = setting::HangupMethod::EscapeOnly;

  if (method == setting::HangupMethod::DtrFirst) {
    for (int i = 0; i < kDtrTries; ++i) {
      m.serial.SetDtr(false);
      m.clock.WaitTicks(2);
      if (!CarrierPresent(door)) break;
    }
    m.serial.SetDtr(true);
  }

  // The escape sequence needs a second of silence after it before the modem takes commands.
  door.InactivityLimit = 5;
  for (int round = 0; round < kEscapeRounds && CarrierPresent(door); ++round) {
    m.serial.SendString("+++");
    m.clock.WaitSeconds(1);
    ModemCommand(door, "ATH0", door.InactivityLimit);
    m.clock.WaitSeconds(2);
  }

  if (CarrierPresent(door)) {
    ShowAndLog(door, "!!! Unable to disconnect !!!");
    ShowAndLog(door, "Returning caller to BBS.");
    throw SessionStop{};
  }
  door.session.DoorHungUp = true;
}

}  // namespace cs
