#pragma once

#include <memory>

#include "platform/serial_port.h"

namespace cs {

// The serial port for the real machine: the device or network port that CS_COMn names
// (unset: /dev/ttyS<n-1>) is chosen when the door opens COMn.
std::unique_ptr<SerialPort> MakeRealSerialPort();

}  // namespace cs
