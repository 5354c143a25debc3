#include "platform/serial/port_address.h"

#include <algorithm>
#include <cctype>

namespace cs::serial {

namespace {

constexpr std::string_view kNetworkScheme = "rfc2217://";

bool SafeDeviceChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ':' ||
         c == '@' || c == '~';
}

bool SafeHostChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '.' || c == '-' || c == '_';
}

PortAddress Invalid(std::string label, std::string why) {
  PortAddress a;
  a.kind = PortAddress::Kind::Invalid;
  a.label = std::move(label);
  a.error = std::move(why);
  return a;
}

}  // namespace

PortAddress ResolvePortAddress(int com_port, const char* env_value) {
  const std::string com = "COM" + std::to_string(com_port);
  const std::string var = "CS_" + com;
  if (com_port < 1 || com_port > 99) return Invalid(com, com + " is not a serial port number");
  std::string value = env_value ? env_value : "";
  if (value.empty()) value = "/dev/ttyS" + std::to_string(com_port - 1);
  const std::string label = com + " (" + value + ")";

  if (value.compare(0, kNetworkScheme.size(), kNetworkScheme) == 0) {
    std::string rest = value.substr(kNetworkScheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // An IPv6 address stands in brackets, its colons apart from the port's.
    const bool bracketed = !rest.empty() && rest.front() == '[';
    const auto close = bracketed ? rest.find(']') : std::string::npos;
    if (bracketed && close == std::string::npos)
      return Invalid(label, var + " must read rfc2217://HOST:PORT");
    const auto colon = bracketed ? close + 1 : rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon >= rest.size() || rest[colon] != ':')
      return Invalid(label, var + " must read rfc2217://HOST:PORT");
    const std::string host = bracketed ? rest.substr(1, close - 1) : rest.substr(0, colon);
    const std::string port = rest.substr(colon + 1);
    const auto usable = [bracketed](char c) {
      return bracketed ? std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'
                       : SafeHostChar(c);
    };
    if (host.empty() || (bracketed && host.find(':') == std::string::npos))
      return Invalid(label, var + " names an unusable host \"" + host + "\"");
    if (!std::all_of(host.begin(), host.end(), usable))
      return Invalid(label, var + " names an unusable host \"" + host + "\"");
    if (port.empty() || port.size() > 5) return Invalid(label, var + " names no usable TCP port");
    long n = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        return Invalid(label, var + " names no usable TCP port");
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) return Invalid(label, var + " names no usable TCP port");
    PortAddress a;
    a.kind = PortAddress::Kind::Network;
    a.host = host;
    a.tcp_port = static_cast<int>(n);
    a.label = label;
    return a;
  }

  if (value.find("://") != std::string::npos)
    return Invalid(label, var + " must be a device path or rfc2217://HOST:PORT");
  for (char c : value)
    if (!SafeDeviceChar(c))
      return Invalid(label, var + " holds a character a device path cannot use here");
  PortAddress a;
  a.kind = PortAddress::Kind::Device;
  a.device = value;
  a.label = label;
  return a;
}

std::string LineFormat(long speed, int data_bits, LineParity parity) {
  const char p = parity == LineParity::Odd ? 'O' : parity == LineParity::Even ? 'E' : 'N';
  return std::to_string(speed) + p + std::to_string(data_bits) + "1";
}

}  // namespace cs::serial
