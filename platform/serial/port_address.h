#pragma once

#include <string>
#include <string_view>

#include "platform/serial_port.h"

namespace cs::serial {

// Where COMn leads: a local serial device or a network serial port (RFC 2217).
struct PortAddress {
  enum class Kind { Device, Network, Invalid };
  Kind kind = Kind::Invalid;
  std::string device;  // Device: the path
  std::string host;    // Network: host name, IPv4 address or IPv6 address (no brackets)
  int tcp_port = 0;    // Network: 1..65535
  std::string error;   // Invalid: why
  // How the port is named to the sysop: "COM1 (/dev/ttyS0)".
  std::string label;
};

// What CS_COMn names (`env_value` is the variable's value, null when unset): a device path,
// or rfc2217://HOST:PORT (an IPv6 address in brackets: rfc2217://[::1]:PORT). Unset or empty, COMn
// is /dev/ttyS<n-1>. Texts that could not be passed safely to the port library (commas,
// parentheses, blanks) are refused.
PortAddress ResolvePortAddress(int com_port, const char* env_value);

// The line format in the form the port library reads it: "2400N81".
std::string LineFormat(long speed, int data_bits, LineParity parity);

}  // namespace cs::serial
