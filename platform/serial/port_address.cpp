#include "platform/serial/port_address.h"

#include <algorithm>
#include <cctype>
#include <optional>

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

// How the port and its variable are named in what the sysop is told.
struct PortNames {
  std::string label;  // "COM1 (/dev/ttyS0)"
  std::string var;    // "CS_COM1"
};

// HOST:PORT taken apart at the port's colon. An IPv6 address stands in brackets, its colons
// apart from the port's.
struct HostAndPort {
  std::string host;
  std::string port;
  bool bracketed = false;
};

std::optional<HostAndPort> SplitHostAndPort(std::string_view rest) {
  // One trailing slash is allowed and dropped. Bracketed, the port's colon must come right after
  // ']', so "[::1]:2217" gives host "::1" and port "2217". Otherwise the last colon splits, so
  // "a:b:23" gives host "a:b", which UsableHost then refuses.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const bool bracketed = !rest.empty() && rest.front() == '[';
  const auto close = bracketed ? rest.find(']') : std::string_view::npos;
  if (bracketed && close == std::string_view::npos) return std::nullopt;
  const auto colon = bracketed ? close + 1 : rest.rfind(':');
  // A missing colon, an empty host (":23") or nothing after ']' ("[::1]") is refused here; an
  // empty port ("host:") passes here and fails in TcpPortNumber.
  if (colon == std::string_view::npos || colon == 0 || colon >= rest.size() || rest[colon] != ':')
    return std::nullopt;
  return HostAndPort{std::string(bracketed ? rest.substr(1, close - 1) : rest.substr(0, colon)),
                     std::string(rest.substr(colon + 1)), bracketed};
}

// A host the port library can be handed: a name or IPv4 address, or in brackets an IPv6
// address.
bool UsableHost(const HostAndPort& where) {
  const std::string& host = where.host;
  if (host.empty()) return false;
  if (!where.bracketed) return std::all_of(host.begin(), host.end(), SafeHostChar);
  // A bracketed host must hold at least one colon and only hex digits, colons and dots, so a name
  // in brackets is refused.
  return host.find(':') != std::string::npos && std::all_of(host.begin(), host.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
         });
}

// 1..65535 in at most five digits.
std::optional<int> TcpPortNumber(std::string_view text) {
  // Five digits cap the value at 99999, so the long cannot overflow; leading zeros are accepted
  // ("00023" is 23), but 0 is not.
  if (text.empty() || text.size() > 5) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 65535) return std::nullopt;
  return static_cast<int>(n);
}

// What follows rfc2217:// in the variable.
PortAddress NetworkAddress(std::string_view rest, const PortNames& names) {
  const std::optional<HostAndPort> where = SplitHostAndPort(rest);
  if (!where) return Invalid(names.label, names.var + " must read rfc2217://HOST:PORT");
  if (!UsableHost(*where))
    return Invalid(names.label, names.var + " names an unusable host \"" + where->host + "\"");
  const std::optional<int> tcp_port = TcpPortNumber(where->port);
  if (!tcp_port) return Invalid(names.label, names.var + " names no usable TCP port");
  PortAddress a;
  a.kind = PortAddress::Kind::Network;
  a.host = where->host;
  a.tcp_port = *tcp_port;
  a.label = names.label;
  return a;
}

PortAddress DeviceAddress(const std::string& path, const PortNames& names) {
  // Any other scheme, or a mistyped one, is refused here rather than opened as a path.
  if (path.find("://") != std::string::npos)
    return Invalid(names.label, names.var + " must be a device path or rfc2217://HOST:PORT");
  if (!std::all_of(path.begin(), path.end(), SafeDeviceChar))
    return Invalid(names.label, names.var + " holds a character a device path cannot use here");
  PortAddress a;
  a.kind = PortAddress::Kind::Device;
  a.device = path;
  a.label = names.label;
  return a;
}

}  // namespace

PortAddress ResolvePortAddress(int com_port, const char* env_value) {
  const std::string com = "COM" + std::to_string(com_port);
  // Out of range, the label is just "COMn" with no value in parentheses.
  if (com_port < 1 || com_port > 99) return Invalid(com, com + " is not a serial port number");
  std::string value = env_value ? env_value : "";
  if (value.empty()) value = "/dev/ttyS" + std::to_string(com_port - 1);
  // For COM2 unset: label "COM2 (/dev/ttyS1)", var "CS_COM2".
  const PortNames names{com + " (" + value + ")", "CS_" + com};
  if (value.compare(0, kNetworkScheme.size(), kNetworkScheme) == 0)
    return NetworkAddress(std::string_view(value).substr(kNetworkScheme.size()), names);
  return DeviceAddress(value, names);
}

std::string LineFormat(long speed, int data_bits, LineParity parity) {
  // There is always one stop bit; 9600 bits per second, 7 data bits and even parity give
  // "9600E71".
  const char p = parity == LineParity::Odd ? 'O' : parity == LineParity::Even ? 'E' : 'N';
  return std::to_string(speed) + p + std::to_string(data_bits) + "1";
}

}  // namespace cs::serial
