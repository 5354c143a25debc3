#pragma once

#include "door/base/door.h"

namespace cs {

// The door's start-up, in the order the session runs it. Each step that meets a fatal
// condition shows its report and stops the session (throws SessionStop).

// From program entry to a cleared screen: time limit running and hot keys registered, start
// time, CS.CFG and the working values, cs.log, the drop file, EXITINFO.BBS, the line speeds,
// the serial port (unless the caller is local) and the cleared screen.
void StartUp(Door& door);

// A caller whose level is already at least the new-user level (and not the sysop's level) is
// told so and returned to the BBS. Never applies to a local caller.
void AlreadyValidatedCheck(Door& door);

// Working copies of the caller's numbers, the session-start log lines and the weekend release
// of the dialing hours.
void StartOfSession(Door& door);

// The single steps, for the session driver and tests.
void DeriveWorkingValues(Door& door);  // working settings, FastWrite, Handshake
void PrepareActivityLog(Door& door);   // creates cs.log with its heading when absent
void SetLineSpeeds(Door& door);        // ConnectSpeed and PortSpeed
void OpenSerialPort(Door& door);       // opens the port at start-up unless LocalMode
void WeekendRelease(Door& door);       // lifts the hour windows on Saturday and Sunday

}  // namespace cs
