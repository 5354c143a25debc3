#pragma once

#include <string_view>

#include "door/base/door.h"
#include "door/modem/modem.h"

namespace cs {

// Initialises the modem for calling out and dials DialNumber until a call connects; on a
// connection at another speed the port follows it (unless the port is locked). Returns only
// when connected: a silent modem, a modem ERROR, the failure limit and the sysop's ESC end
// the session.
void CallBack(Door& door);

// The speed a connect result stands for; ResultPending (no answer in time) is taken as a
// connection at the port's present speed. 0 for results that are no connection.
std::int32_t ConnectSpeedOf(ModemResult result, std::int32_t port_speed);

// Local screen only: "Hanging up.", HangUp and a pause, repeated while a carrier remains.
void HangUpWhileCarrier(Door& door, double pause_seconds);

}  // namespace cs
