// The gensio serial port against the simulator's RFC 2217 server on loopback, and against
// local devices (a pseudo-terminal stands in for a serial device). These wait real time.
#include "platform/serial/gensio_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/posix/poller.h"
#include "tools/modemsim/line_server.h"

namespace cs::serial {
namespace {

using modemsim::EchoLine;
using modemsim::EventLog;
using modemsim::Faults;
using modemsim::LineServer;

// The simulator's server on its own thread, serving one line.
class ServerThread {
 public:
  explicit ServerThread(double drop_after = -1, Faults faults = {})
      : line_(drop_after), server_(line_, log_, std::move(faults)) {
    std::string error;
    if (!server_.Listen(0, &error)) ADD_FAILURE() << error;
    thread_ = std::thread([this] { server_.Run([this] { return stop_.load(); }); });
  }
  ~ServerThread() {
    stop_ = true;
    thread_.join();
  }
  int Port() const { return server_.Port(); }
  const EventLog& Log() const { return log_; }
  // Waits (real time, bounded) until the server logged `line`.
  bool WaitFor(const std::string& line, double seconds = 3) const {
    const double until = posix::MonotonicSeconds() + seconds;
    while (posix::MonotonicSeconds() < until) {
      if (log_.Contains(line)) return true;
      usleep(10000);
    }
    return false;
  }

 private:
  EchoLine line_;
  EventLog log_;
  LineServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A pseudo-terminal standing in for a serial device: the port opens `name`, the test is the far
// end on `master`.
struct PseudoTerminal {
  PseudoTerminal() { opened = openpty(&master, &slave, name, nullptr, nullptr) == 0; }
  ~PseudoTerminal() {
    if (!opened) return;
    close(slave);
    close(master);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  int master = -1;
  int slave = -1;
  char name[256] = {};
  bool opened = false;
};

class PortTest : public ::testing::Test {
 protected:
  std::unique_ptr<GensioSerialPort> MakePort(const std::string& com1) {
    com1_ = com1;
    auto p = std::make_unique<GensioSerialPort>(loop_, [this](const char* name) -> const char* {
      return std::string(name) == "CS_COM1" ? com1_.c_str() : nullptr;
    });
    GensioSerialPort::Timing t;
    t.connect = 1.5;
    t.control = 2;
    t.stall = 1.5;
    p->SetTiming(t);
    return p;
  }
  static std::string Url(int port) { return "rfc2217://127.0.0.1:" + std::to_string(port); }

  // Reads what arrives within `seconds` until `want` bytes came.
  static std::string ReadFor(SerialPort& p, std::size_t want, double seconds = 3) {
    std::string got;
    const double until = posix::MonotonicSeconds() + seconds;
    while (got.size() < want && posix::MonotonicSeconds() < until)
      if (p.Available() > 0) got += static_cast<char>(p.ReadChar());
    return got;
  }

  GensioLoop loop_;
  std::string com1_;
};

TEST_F(PortTest, NetworkPortIsSetUpAsAskedAndCarriesBytesBothWays) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 7, LineParity::Even, 2400, HandshakeKind::Cts})) << port->LastError();
  EXPECT_TRUE(port->IsOpen());
  EXPECT_TRUE(port->Warning().empty()) << port->Warning();
  for (const char* line :
       {"baud 2400", "datasize 7", "parity even", "stopsize 1", "flow hardware", "dtr on"})
    EXPECT_TRUE(server.Log().Contains(line)) << line;
  EXPECT_FALSE(port->CarrierLost());
  // Every byte value survives the trip, the telnet escape included.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  port->SendString(all);
  EXPECT_EQ(ReadFor(*port, all.size()), all);
}

// More than the port holds at once, with long runs of telnet escapes (0xFF) beside plain text
// and escapes scattered through it: the echo comes back byte for byte.
TEST_F(PortTest, LargeBlocksWithEscapesCrossTheLineIntact) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  std::string data(200000, 'p');
  data += std::string(70000, '\xff');
  for (int i = 0; i < 200000; ++i) data += i % 97 == 0 ? '\xff' : static_cast<char>('a' + i % 26);
  data += '\xff';
  port->SendString(data);
  EXPECT_TRUE(ReadFor(*port, data.size(), 10) == data);
}

TEST_F(PortTest, SpeedZeroLeavesSpeedAndFormatAlone) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 0, HandshakeKind::CtsXonXoff}))
      << port->LastError();
  ASSERT_TRUE(server.WaitFor("dtr on"));
  for (const auto& line : server.Log().Lines()) {
    EXPECT_NE(line.rfind("baud", 0), 0u) << line;
    EXPECT_NE(line.rfind("datasize", 0), 0u) << line;
  }
}

TEST_F(PortTest, ReopeningSetsTheNewSpeedOnTheSameConnection) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 19200, HandshakeKind::Cts})) << port->LastError();
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  EXPECT_TRUE(server.Log().Contains("baud 2400"));
  int connects = 0;
  for (const auto& l : server.Log().Lines()) connects += l == "connect";
  EXPECT_EQ(connects, 1);
}

TEST_F(PortTest, DtrFollowsTheDoorAndCloseLeavesItUp) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  port->SetDtr(false);
  EXPECT_TRUE(server.WaitFor("dtr off"));  // the server thread logs it as it answers
  port->SetDtr(true);
  port->SendString("bye");
  port->Close();
  EXPECT_FALSE(port->IsOpen());
  // The echo of "bye" may still be on its way when the port closes; the kernel then resets
  // the connection instead of closing it, which is the same end for this test.
  const bool disconnected = server.WaitFor("disconnect by the client") ||
                            server.Log().Contains("disconnect Connection reset by peer");
  const auto lines = server.Log().Lines();
  ASSERT_TRUE(disconnected) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "dtr off"), 1);
  EXPECT_EQ(lines[lines.size() - 2], "dtr on");  // nothing between the last DTR and the end
}

// A server that takes the line's settings but never answers a DTR request: the port is used
// all the same, the sysop is told that DTR cannot be trusted, and no later DTR request waits
// for an answer that will not come.
TEST_F(PortTest, DtrLeftUnansweredIsToldAndTheLineStillCarriesData) {
  Faults f;
  f.mute_dtr = true;
  ServerThread server(-1, f);
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  EXPECT_FALSE(port->DtrTrusted());
  EXPECT_NE(port->Warning().find("COM1 (" + Url(server.Port()) +
                                 ") took its settings but gave no answer to DTR: DTR cannot be "
                                 "trusted on this port"),
            std::string::npos)
      << port->Warning();
  EXPECT_TRUE(server.Log().Contains("baud 2400"));
  const double before = posix::MonotonicSeconds();
  port->SetDtr(false);
  EXPECT_LT(posix::MonotonicSeconds() - before, 0.5);
  EXPECT_FALSE(port->CarrierLost());
  port->SendString("hello\xff");
  EXPECT_EQ(ReadFor(*port, 6), "hello\xff");
  // Opened anew on a server that answers DTR, the same port trusts it again.
  port->Close();
  ServerThread good;
  com1_ = Url(good.Port());
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  EXPECT_TRUE(port->DtrTrusted());
  EXPECT_TRUE(port->Warning().empty()) << port->Warning();
}

TEST_F(PortTest, CarrierDroppedByTheFarEndIsSeen) {
  ServerThread server(0.5);
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  EXPECT_FALSE(port->CarrierLost());
  const double until = posix::MonotonicSeconds() + 3;
  while (!port->CarrierLost() && posix::MonotonicSeconds() < until) port->Available();
  EXPECT_TRUE(port->CarrierLost());
  EXPECT_FALSE(port->LineGone());
}

TEST_F(PortTest, XonXoffFromTheModemSteerSendingAndAreNotPassedOn) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::CtsXonXoff}))
      << port->LastError();
  // The echo line returns the XOFF and XON: the door's driver swallows both and, after the
  // XON, keeps sending.
  port->SendString(
      "a\x13"
      "b\x11"
      "c");
  EXPECT_EQ(ReadFor(*port, 3), "abc");
  port->SendString("d");
  EXPECT_EQ(ReadFor(*port, 1), "d");
}

TEST_F(PortTest, IdlePollWaitsAboutOneTick) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  const double start = posix::MonotonicSeconds();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(port->Available(), 0);
  const double per_poll = (posix::MonotonicSeconds() - start) / 5;
  EXPECT_GT(per_poll, 0.03);
  EXPECT_LT(per_poll, 0.2);
}

struct BadPeer {
  const char* name;
  Faults faults;
  bool opens;
  const char* error;   // part of LastError after the failure
  bool flood = false;  // send as fast as the line takes it
};

class BadPeerTest : public PortTest, public ::testing::WithParamInterface<BadPeer> {};

TEST_P(BadPeerTest, EndsInAClearStateNeverAHang) {
  const BadPeer& bp = GetParam();
  ServerThread server(-1, bp.faults);
  auto port = MakePort(Url(server.Port()));
  const double start = posix::MonotonicSeconds();
  const bool opened = port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts});
  ASSERT_EQ(opened, bp.opens) << port->LastError();
  if (opened) {
    // Keep talking (data, and DTR which needs an answer) until the line fails.
    const double until = posix::MonotonicSeconds() + 6;
    const std::string block(bp.flood ? 1 << 20 : 16, 'x');
    while (!port->CarrierLost() && posix::MonotonicSeconds() < until) {
      port->SendString(block);
      if (!bp.flood) port->SetDtr(true);
      while (port->Available() > 0) port->ReadChar();
    }
    EXPECT_TRUE(port->CarrierLost());
    EXPECT_TRUE(port->LineGone());
  }
  EXPECT_NE(port->LastError().find(bp.error), std::string::npos) << port->LastError();
  EXPECT_LT(posix::MonotonicSeconds() - start, 10);
  port->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Peers, BadPeerTest,
    ::testing::Values(
        BadPeer{"refuses", {.refuse = true}, false, "does not speak the Com Port Control option"},
        BadPeer{"silent", {.silent = true}, false, "reports no modem state"},
        BadPeer{"closes", {.close_after = 0.8}, true, "the far end closed the connection"},
        BadPeer{"stalls", {.stall_after = 0.8}, true, "stopped answering"},
        // Output that piles up at a peer that stopped reading.
        BadPeer{"stalls_under_load", {.stall_after = 0.8}, true, "stopped taking data", true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PortTest, MalformedSubnegotiationsDoNotUpsetThePort) {
  ServerThread server(-1, {.malformed = true});
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  ASSERT_TRUE(server.WaitFor("sent malformed subnegotiations"));
  port->SendString("still here");
  EXPECT_EQ(ReadFor(*port, 10), "still here");
  EXPECT_FALSE(port->CarrierLost());
}

// A subnegotiation left open (with a stray IAC inside) runs to the next IAC SE: it swallows the
// answer that comes next (to the modem-state mask), and the port carries on from there.
TEST_F(PortTest, ASubnegotiationLeftOpenCostsOnlyWhatItSwallows) {
  ServerThread server(-1, {.broken = true});
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  ASSERT_TRUE(server.WaitFor("sent a subnegotiation that never ends"));
  EXPECT_TRUE(server.Log().Contains("baud 2400"));
  port->SendString("still here");
  EXPECT_EQ(ReadFor(*port, 10), "still here");
  EXPECT_FALSE(port->CarrierLost());
}

TEST_F(PortTest, NobodyListeningIsAClearOpenFailure) {
  int free_port = 0;
  {
    ServerThread server;
    free_port = server.Port();
  }
  auto port = MakePort(Url(free_port));
  EXPECT_FALSE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts}));
  EXPECT_NE(port->LastError().find("cannot be opened"), std::string::npos) << port->LastError();
}

struct BadDevice {
  const char* name;
  const char* value;
  const char* error;
};

class BadDeviceTest : public PortTest, public ::testing::WithParamInterface<BadDevice> {};

TEST_P(BadDeviceTest, OpenFailsWithAClearReason) {
  auto port = MakePort(GetParam().value);
  EXPECT_FALSE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts}));
  EXPECT_FALSE(port->IsOpen());
  EXPECT_NE(port->LastError().find(GetParam().error), std::string::npos) << port->LastError();
  EXPECT_EQ(port->LastError().rfind("COM1", 0), 0u) << port->LastError();
  // A port that did not open behaves as none: sending succeeds, no carrier loss.
  EXPECT_TRUE(port->SendChar('x'));
  EXPECT_FALSE(port->CarrierLost());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadDeviceTest,
    ::testing::Values(BadDevice{"missing", "/dev/cs-no-such-tty", "does not exist"},
                      BadDevice{"regular_file", "/etc/hostname", "is not a serial port"},
                      BadDevice{"not_a_tty", "/dev/null", "is not a serial port"},
                      BadDevice{"comma", "/dev/ttyS0,9600", "cannot use"},
                      BadDevice{"bad_url", "rfc2217://127.0.0.1", "rfc2217://HOST:PORT"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PortTest, DeviceWithoutModemLinesOpensWithAWarningAndCarriesData) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.opened);
  auto port = MakePort(pty.name);
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  EXPECT_NE(port->Warning().find("cannot report its modem lines"), std::string::npos)
      << port->Warning();
  EXPECT_FALSE(port->CarrierLost());  // cannot tell: treated as on line
  ASSERT_EQ(write(pty.master, "ring", 4), 4);
  EXPECT_EQ(ReadFor(*port, 4), "ring");
  port->SendString("ATA\r");
  port->Available();  // a poll pushes the output out
  char buf[16] = {};
  std::string got;
  fcntl(pty.master, F_SETFL, O_NONBLOCK);
  const double until = posix::MonotonicSeconds() + 2;
  while (got.size() < 4 && posix::MonotonicSeconds() < until) {
    const ssize_t n = read(pty.master, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    port->Available();
  }
  EXPECT_EQ(got, "ATA\r");
  port->Close();
}

// More than a device takes at once: the port writes what the line takes, goes on when gensio
// says it is ready again, and every byte arrives in order.
TEST_F(PortTest, ALargeBlockThroughADeviceArrivesWhole) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.opened);
  auto port = MakePort(pty.name);
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  std::string data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>('a' + i % 26);
  std::string got;
  std::atomic<bool> reader_done{false};
  fcntl(pty.master, F_SETFL, O_NONBLOCK);
  std::thread reader([&] {
    char buf[4096];
    const double until = posix::MonotonicSeconds() + 10;
    while (got.size() < data.size() && posix::MonotonicSeconds() < until) {
      const ssize_t n = read(pty.master, buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<std::size_t>(n));
      else
        usleep(1000);
    }
    reader_done = true;
  });
  port->SendString(data);
  while (!reader_done) port->Available();
  reader.join();
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
  EXPECT_FALSE(port->LineGone());
  port->Close();
}

}  // namespace
}  // namespace cs::serial

namespace cs::serial {
namespace {

// One wait covers the keyboard and the line: a poll of the serial port serves a key that is
// waiting, so a key typed while the door polls the line is taken by that very poll.
TEST_F(PortTest, ASerialPollServesAWaitingKey) {
  ServerThread server;
  auto port = MakePort(Url(server.Port()));
  ASSERT_TRUE(port->Open({1, 8, LineParity::None, 2400, HandshakeKind::Cts})) << port->LastError();
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  int taken = 0;
  loop_.WatchReadable(keys[0], [&] {
    char c;
    taken += static_cast<int>(read(keys[0], &c, 1));
  });
  ASSERT_EQ(write(keys[1], "k", 1), 1);
  port->Available();
  EXPECT_EQ(taken, 1);
  loop_.Unwatch(keys[0]);
  close(keys[0]);
  close(keys[1]);
}

}  // namespace
}  // namespace cs::serial

namespace cs::serial {
namespace {

termios LineOf(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

// A pseudo-terminal stands in for the serial device: its line speed is what the port set. (The
// system keeps a pseudo-terminal at eight bits without parity whatever is asked, so the word
// length and parity cannot be seen here.)
TEST_F(PortTest, DeviceLineIsSetAsAskedOrLeftAloneAtSpeedZero) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.opened);
  {
    auto port = MakePort(pty.name);
    ASSERT_TRUE(port->Open({1, 7, LineParity::Even, 2400, HandshakeKind::Cts}))
        << port->LastError();
    const termios t = LineOf(pty.slave);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    port->Close();
  }
  {
    // The BBS left the line at 1200, set to hang up on the last close; a locked port keeps
    // the speed.
    termios t = LineOf(pty.slave);
    cfsetospeed(&t, B1200);
    cfsetispeed(&t, B1200);
    t.c_cflag |= HUPCL;
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &t), 0);
    auto port = MakePort(pty.name);
    ASSERT_TRUE(port->Open({1, 8, LineParity::None, 0, HandshakeKind::CtsXonXoff}))
        << port->LastError();
    const termios now = LineOf(pty.slave);
    EXPECT_EQ(cfgetospeed(&now), B1200);
    port->Close();
    // Letting go of the line does not hang up the caller.
    EXPECT_FALSE(LineOf(pty.slave).c_cflag & HUPCL);
  }
}

}  // namespace
}  // namespace cs::serial
