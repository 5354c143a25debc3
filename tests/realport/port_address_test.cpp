// What CS_COMn names: devices, network ports (IPv6 addresses in brackets) and texts refused.
#include "platform/serial/port_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cs::serial {
namespace {

TEST(PortAddress, NetworkPortsWithNamesAndAddresses) {
  struct Case {
    const char* value;
    const char* host;  // nullptr: refused
    int port;
    const char* error = "";  // what the sysop is told when it is refused
  };
  const std::vector<Case> cases = {
      {"rfc2217://modem.lan:2001", "modem.lan", 2001},
      {"rfc2217://127.0.0.1:7000/", "127.0.0.1", 7000},
      {"rfc2217://[::1]:4000", "::1", 4000},
      {"rfc2217://[fe80::1:2a]:23", "fe80::1:2a", 23},
      {"rfc2217://[::ffff:10.0.0.1]:23", "::ffff:10.0.0.1", 23},
      // unbracketed: the port cannot be told apart
      {"rfc2217://::1:4000", nullptr, 0, "CS_COM2 names an unusable host \"::1\""},
      {"rfc2217://[::1]", nullptr, 0, "CS_COM2 must read rfc2217://HOST:PORT"},  // no port
      // no closing bracket
      {"rfc2217://[::1:4000", nullptr, 0, "CS_COM2 must read rfc2217://HOST:PORT"},
      // no colon before the port
      {"rfc2217://[::1]4000", nullptr, 0, "CS_COM2 must read rfc2217://HOST:PORT"},
      // no address
      {"rfc2217://[]:4000", nullptr, 0, "CS_COM2 names an unusable host \"\""},
      // a name is not bracketed
      {"rfc2217://[modem]:4000", nullptr, 0, "CS_COM2 names an unusable host \"modem\""},
      // would reach the port library's syntax
      {"rfc2217://[::1,x]:4000", nullptr, 0, "CS_COM2 names an unusable host \"::1,x\""},
      {"rfc2217://[::1]:70000", nullptr, 0, "CS_COM2 names no usable TCP port"},
      {"rfc2217://modem:4x", nullptr, 0, "CS_COM2 names no usable TCP port"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const PortAddress a = ResolvePortAddress(2, c.value);
    if (!c.host) {
      EXPECT_EQ(a.kind, PortAddress::Kind::Invalid);
      EXPECT_EQ(a.error, c.error);
      EXPECT_EQ(a.label, std::string("COM2 (") + c.value + ")");
      continue;
    }
    ASSERT_EQ(a.kind, PortAddress::Kind::Network) << a.error;
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.tcp_port, c.port);
    EXPECT_EQ(a.label, std::string("COM2 (") + c.value + ")");
  }
}

}  // namespace
}  // namespace cs::serial
