/*
 * Creates the gensio-backed serial port on the given loop, passing no environment lookup.
 */
#include "platform/serial/open_port.h"

#include "platform/serial/gensio_port.h"

namespace cs {

std::unique_ptr<SerialPort> MakeRealSerialPort(serial::GensioLoop& loop) {
  return std::make_unique<serial::GensioSerialPort>(loop);
}

}  // namespace cs
