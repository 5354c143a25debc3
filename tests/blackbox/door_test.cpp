// The built door, run for real in a temporary BBS folder, with its COM port served over
// RFC 2217 by the built modem simulator.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/blackbox/board.h"

namespace cs::blackbox {
namespace {

// The drop file of the fixtures names COM2.
constexpr const char* kComVar = "CS_COM2";

// The terminal's palette index of a PC colour (the PC counts blue first, the terminal red).
int Ansi(int pc) {
  static const int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[pc & 7] + (pc & 8);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class DoorBlackBox : public ::testing::Test {
 protected:
  void LayOut(const std::string& line5 = "2400 BAUD,N,8,1", const Settings& s = BoardSettings(),
              const std::string& security = "10") {
    bbs.Write("CS.CFG", CfgBytes(s));
    bbs.Write("DORINFO1.DEF", DorinfoBytes(line5, security));
    bbs.Write("EXITINFO.BBS", ExitInfoBytes());
  }
  std::vector<std::string> Log() const { return LogLines(bbs.Read("cs.log")); }

  // The session's bracket in cs.log: its start line with the connect speed after it, and its
  // end line followed by the two one-blank lines.
  void ExpectSessionLogged(int speed) const {
    const auto log = Log();
    ASSERT_GE(log.size(), 5u) << bbs.Read("cs.log");
    const auto start = std::find_if(log.begin(), log.end(), [](const std::string& l) {
      return EndsWith(l, " CS SESSION START, JOHN CALLER online.");
    });
    ASSERT_NE(start, log.end()) << bbs.Read("cs.log");
    ASSERT_NE(start + 1, log.end());
    EXPECT_EQ(start[1], "  Connect speed from BBS - " + std::to_string(speed) + " baud.");
    EXPECT_TRUE(EndsWith(log[log.size() - 3], " CS SESSION ENDS.")) << bbs.Read("cs.log");
    EXPECT_EQ(log[log.size() - 2], " ");
    EXPECT_EQ(log[log.size() - 1], " ");
  }

  TempFolder bbs;
  TempFolder work;  // the simulator's files
};

struct LineCase {
  const char* name;
  std::string line5;
  bool locked;
  int logged_speed;
  std::vector<std::string> events;  // the port's set-up as the simulator saw it, in order
};

class PortSetUp : public DoorBlackBox, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PortSetUp, OpensThePortOverRfc2217AndLogsTheSession) {
  const LineCase& c = GetParam();
  Settings s = BoardSettings();
  if (c.locked) {
    s[Setting::LockedPort] = "1";
    s[Setting::LockedBaud] = "19200";
  }
  LayOut(c.line5, s);
  // The caller hangs up after a while, whatever the door is waiting for by then.
  ModemSimProcess sim(work.path(), {"--drop-after", "4"});
  ASSERT_GT(sim.Port(), 0) << sim.Output();
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}});
  EXPECT_EQ(door.WaitExit(30), 0) << door.Screen().Text();

  ExpectSessionLogged(c.logged_speed);
  auto events = sim.Events();
  std::vector<std::string> setup;
  for (const auto& e : events)
    if (e.rfind("baud", 0) == 0 || e.rfind("datasize", 0) == 0 || e.rfind("parity", 0) == 0 ||
        e.rfind("stopsize", 0) == 0 || e.rfind("flow", 0) == 0)
      setup.push_back(e);
  EXPECT_EQ(setup, c.events);
  EXPECT_TRUE(sim.HasEvent("dtr on"));
  // The port was let go with DTR up: the caller stays on line for the BBS.
  EXPECT_TRUE(sim.WaitForEvent("disconnect by the client", 5)) << ::testing::PrintToString(events);
  EXPECT_FALSE(sim.HasEvent("dtr off"));
  EXPECT_TRUE(door.Seen("Call-Sentinel 1.2"));
}

INSTANTIATE_TEST_SUITE_P(
    DropFiles, PortSetUp,
    ::testing::Values(
        LineCase{"caller_at_2400",
                 "2400 BAUD,N,8,1",
                 false,
                 2400,
                 {"baud 2400", "datasize 8", "parity none", "stopsize 1", "flow hardware"}},
        LineCase{"caller_at_9600_even_seven",
                 "9600 BAUD,E,7,1",
                 false,
                 9600,
                 {"baud 9600", "datasize 7", "parity even", "stopsize 1", "flow hardware"}},
        // A locked port is left at the speed and format the BBS set.
        LineCase{"locked_port", "2400 BAUD,N,8,1", true, 2400, {"flow hardware"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DoorBlackBox, RunsHeadlessWithoutATerminal) {
  LayOut();
  ModemSimProcess sim(work.path(), {"--drop-after", "4"});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}}, 0, 0);
  EXPECT_EQ(door.WaitExit(30), 0);
  ExpectSessionLogged(2400);
  // Nothing of a terminal's control sequences went to the output.
  EXPECT_EQ(door.Output().find('\x1b'), std::string::npos) << door.Output();
}

TEST_F(DoorBlackBox, ShowsTheSysopScreenInColourWithCodePage437Glyphs) {
  LayOut();
  // The caller backs out of the introduction and is returned to the BBS on line.
  ModemSimProcess sim(work.path(), {"--answer", "Do you want to continue? (Y/n)=>n", "--answer",
                                    "Please press enter to return=>\\r"});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}});
  // The settle notice: a frame of PC box characters in dark grey on light grey, white on red
  // text.
  ASSERT_TRUE(door.WaitForScreen("Allowing port to settle", 30)) << door.Screen().Text();
  const auto bar = door.Screen().At(11, 9);
  EXPECT_EQ(bar.ch, U'\u2502');
  EXPECT_EQ(bar.fg, Ansi(8));
  EXPECT_EQ(bar.bg, Ansi(7));
  const auto text = door.Screen().At(12, 11);
  EXPECT_EQ(text.fg, Ansi(15));
  EXPECT_EQ(text.bg, Ansi(4));
  EXPECT_EQ(door.WaitExit(30), 0);
}

TEST_F(DoorBlackBox, ATerminalSmallerThanTheScreenIsToldPlainly) {
  LayOut();
  ModemSimProcess sim(work.path(), {"--drop-after", "4"});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}}, 20, 70);
  EXPECT_TRUE(door.WaitForScreen("This screen needs 80 x 25.", 10)) << door.Screen().Text();
  EXPECT_TRUE(door.Screen().Shows("The terminal is 70 x 20."));
  EXPECT_EQ(door.WaitExit(30), 0);
  ExpectSessionLogged(2400);
}

struct BadPort {
  const char* name;
  std::vector<std::string> sim_args;  // empty: no simulator
  std::string com;                    // the port's name; "" takes the simulator's
  std::string reason;                 // shown on the sysop's screen
};

class BadPorts : public DoorBlackBox, public ::testing::WithParamInterface<BadPort> {};

TEST_P(BadPorts, AreReportedOnTheLocalScreenAndTheDoorEndsInOrder) {
  const BadPort& c = GetParam();
  LayOut();
  std::unique_ptr<ModemSimProcess> sim;
  std::string com = c.com;
  if (!c.sim_args.empty()) {
    sim = std::make_unique<ModemSimProcess>(work.path(), c.sim_args);
    com = sim->Url();
  }
  if (com == "regular-file") com = (bbs.path() / "EXITINFO.BBS").string();
  DoorProcess door(bbs.path(), {{kComVar, com}});
  EXPECT_TRUE(door.WaitForScreen("UNABLE TO OPEN COM2:", 20)) << door.Screen().Text();
  EXPECT_TRUE(door.WaitForScreen(c.reason, 5)) << door.Screen().Text();
  EXPECT_EQ(door.WaitExit(30), 0);
  // The bytes of the BBS's files are untouched.
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), ExitInfoBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Ports, BadPorts,
    ::testing::Values(BadPort{"refuses_the_option",
                              {"--fault", "refuse"},
                              "",
                              "does not speak the Com Port Control option"},
                      BadPort{"nobody_listening", {}, "rfc2217://127.0.0.1:1", "cannot be opened"},
                      BadPort{"device_missing", {}, "/dev/cs-no-such-tty", "does not exist"},
                      BadPort{"not_a_serial_port", {}, "regular-file", "is not a serial port"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DoorBlackBox, ANetworkPortThatClosesCountsAsALostCarrier) {
  LayOut();
  ModemSimProcess sim(work.path(), {"--fault", "close-after=0.3"});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}});
  EXPECT_EQ(door.WaitExit(30), 0) << door.Screen().Text();
  ExpectSessionLogged(2400);
}

}  // namespace
}  // namespace cs::blackbox

namespace cs::blackbox {
namespace {

// The door against python3-serial's RFC 2217 server: the same port set-up and session as
// against the simulator, by an implementation written elsewhere.
TEST_F(DoorBlackBox, WorksWithAnRfc2217ServerWrittenElsewhere) {
  LayOut("9600 BAUD,O,7,1");
  ModemSimProcess server("/usr/bin/python3", work.path(),
                         {CS_PYTHON_PORT_SCRIPT, "--drop-after", "4"});
  ASSERT_GT(server.Port(), 0) << server.Output();
  DoorProcess door(bbs.path(), {{kComVar, server.Url()}});
  EXPECT_EQ(door.WaitExit(30), 0) << door.Screen().Text();
  ExpectSessionLogged(9600);
  ASSERT_TRUE(server.WaitForEvent("disconnect by the client", 5)) << server.Output();
  const auto events = server.Events();
  for (const char* e :
       {"baud 9600", "datasize 7", "parity odd", "stopsize 1", "flow hardware", "dtr on"})
    EXPECT_NE(std::find(events.begin(), events.end(), e), events.end())
        << e << "\n"
        << ::testing::PrintToString(events);
  EXPECT_EQ(std::find(events.begin(), events.end(), "dtr off"), events.end());
}

}  // namespace
}  // namespace cs::blackbox

namespace cs::blackbox {
namespace {

// A serial device that cannot report its modem lines (a pseudo-terminal stands in for one):
// the sysop is told at start-up that the door cannot see the carrier there.
TEST_F(DoorBlackBox, ADeviceWithoutModemLinesIsToldAtStartUp) {
  LayOut();
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  DoorProcess door(bbs.path(), {{kComVar, name}});
  EXPECT_TRUE(door.WaitForScreen("cannot report its modem lines", 20)) << door.Screen().Text();
  // The caller backs out of the introduction, which ends the session.
  ASSERT_TRUE(door.WaitForScreen("Do you want to continue? (Y/n)", 20)) << door.Screen().Text();
  ASSERT_EQ(write(master, "n", 1), 1);
  ASSERT_TRUE(door.WaitForScreen("Please press enter to return", 20)) << door.Screen().Text();
  ASSERT_EQ(write(master, "\r", 1), 1);
  EXPECT_EQ(door.WaitExit(30), 0);
  ExpectSessionLogged(2400);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace cs::blackbox

namespace cs::blackbox {
namespace {

// A session in which the caller is on line and the door waits for him at its first question.
class WaitingDoor : public DoorBlackBox {
 protected:
  static constexpr const char* kQuestion = testing::prompt::kContinue;
};

TEST_F(WaitingDoor, ACarrierDroppedByTheFarEndEndsTheSessionInOrder) {
  LayOut();
  ModemSimProcess sim(work.path(), {"--hangup-when", kQuestion});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}});
  // The sysop's report blinks in bright white.
  ASSERT_TRUE(door.WaitForScreen("Carrier has been lost! Going down.", 20)) << door.Screen().Text();
  int row = 1;
  while (row < 25 && door.Screen().Row(row).find("Carrier has been lost") == std::string::npos)
    ++row;
  const auto look = door.Screen().At(row, 1);
  EXPECT_TRUE(look.blink);
  EXPECT_EQ(look.fg, Ansi(15));
  EXPECT_EQ(door.WaitExit(30), 0) << door.Screen().Text();
  EXPECT_FALSE(door.Seen("Allowing port to settle"));
  ExpectSessionLogged(2400);
  const auto log = Log();
  EXPECT_EQ(log[log.size() - 4].rfind("  CARRIER LOST! Abnormal exit at ", 0), 0u)
      << bbs.Read("cs.log");
  EXPECT_TRUE(sim.HasEvent("caller hangs up"));
  EXPECT_TRUE(sim.HasEvent("carrier off"));
  EXPECT_FALSE(sim.HasEvent("dtr off"));
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), ExitInfoBytes());
}

// The sysop's Alt-X, typed on the terminal as ESC x, and his answer on the local screen.
TEST_F(WaitingDoor, TheSysopSendsTheCallerBackWithAltX) {
  LayOut();
  ModemSimProcess sim(work.path(), {"--drop-after", "60"});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}});
  ASSERT_TRUE(door.WaitForScreen(kQuestion, 20)) << door.Screen().Text();
  door.Type("\x1bx");
  ASSERT_TRUE(door.WaitForScreen("Return user to BBS? (N/y):", 5)) << door.Screen().Text();
  door.Type("y");
  EXPECT_EQ(door.WaitExit(20), 0);
  const auto log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "  Operator terminated session from console."),
            log.end())
      << bbs.Read("cs.log");
  EXPECT_TRUE(door.Seen("Allowing port to settle"));
  // The caller saw nothing of the sysop's question.
  EXPECT_EQ(sim.CallerScreen().find("Return user"), std::string::npos);
  EXPECT_FALSE(sim.HasEvent("dtr off"));
}

// The sysop's window shrinks below 80 x 25 in the middle of a session and grows again: he is
// told, the session goes on, and the whole screen comes back.
TEST_F(WaitingDoor, ATerminalResizedMidSessionIsToldAndRedrawn) {
  LayOut();
  ModemSimProcess sim(work.path(), {"--drop-after", "60"});
  DoorProcess door(bbs.path(), {{kComVar, sim.Url()}});
  ASSERT_TRUE(door.WaitForScreen(kQuestion, 20)) << door.Screen().Text();
  door.Resize(20, 60);
  EXPECT_TRUE(door.WaitForScreen("The terminal is 60 x 20.", 20)) << door.Screen().Text();
  EXPECT_TRUE(door.Screen().Shows("This screen needs 80 x 25."));
  door.Resize(25, 80);
  EXPECT_TRUE(door.WaitForScreen(kQuestion, 20)) << door.Screen().Text();
  EXPECT_FALSE(door.Screen().Shows("This screen needs"));
  // Still waiting for the caller: the sysop ends it.
  door.Type("\x1bx");
  ASSERT_TRUE(door.WaitForScreen("Return user to BBS? (N/y):", 20)) << door.Screen().Text();
  door.Type("y");
  EXPECT_EQ(door.WaitExit(20), 0);
  ExpectSessionLogged(2400);
}

}  // namespace
}  // namespace cs::blackbox
