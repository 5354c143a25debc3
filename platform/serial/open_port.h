#pragma once

#include <memory>

#include "platform/serial/gensio_loop.h"
#include "platform/serial_port.h"

namespace cs {

// The serial port for the real machine: the device or network port that CS_COMn names
// (unset: /dev/ttyS<n-1>) is chosen when the door opens COMn. It is served by `loop`, which
// the console waits on as well.
std::unique_ptr<SerialPort> MakeRealSerialPort(serial::GensioLoop& loop);

}  // namespace cs
