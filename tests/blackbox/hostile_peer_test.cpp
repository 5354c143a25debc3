// The built door against network serial ports that misbehave on purpose: each must end the
// session in order within seconds, with the right log lines and without its memory growing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/blackbox/board.h"

namespace cs::blackbox {
namespace {

// The door's first question; the faults are set off once the door has sent it.
constexpr const char* kQuestion = "Do you want to continue?";
// A session of the door holds a few megabytes; a peer must not be able to make it more.
constexpr long kMemoryBoundKb = 64L * 1024;

struct HostilePeer {
  const char* name;
  std::vector<std::string> sim_args;
  // The event of the simulator from which the door has `seconds` to end.
  const char* from_event;
  double seconds;
  bool carrier_lost;  // the session ends with the abnormal-exit line
  bool told_at_once;  // and the sysop is told of the lost carrier within a second
};

void PrintTo(const HostilePeer& p, std::ostream* os) { *os << p.name; }

class HostilePeers : public ::testing::TestWithParam<HostilePeer> {
 protected:
  TempFolder bbs;
  TempFolder work;
};

TEST_P(HostilePeers, EndTheSessionInOrderWithinSecondsInBoundedMemory) {
  const HostilePeer& c = GetParam();
  bbs.Write("CS.CFG", CfgBytes(BoardSettings()));
  bbs.Write("DORINFO1.DEF", DorinfoBytes());
  bbs.Write("EXITINFO.BBS", ExitInfoBytes());

  ModemSimProcess sim(work.path(), c.sim_args);
  ASSERT_GT(sim.Port(), 0) << sim.Output();
  DoorProcess door(bbs.path(), {{"CS_COM2", sim.Url()}});
  ASSERT_TRUE(sim.WaitForEvent(c.from_event, 30)) << ::testing::PrintToString(sim.Events());
  const double from = Now();
  if (c.told_at_once) {
    EXPECT_TRUE(door.WaitForScreen("Carrier has been lost! Going down.", 1.0))
        << door.Screen().Text();
  }
  const int status = door.WaitExit(c.seconds + 10);
  const double took = Now() - from;
  ASSERT_EQ(status, 0) << door.Screen().Text();
  EXPECT_LE(took, c.seconds) << door.Screen().Text();
  EXPECT_LE(door.PeakMemoryKb(), kMemoryBoundKb);

  const std::string raw = bbs.Read("cs.log");
  const auto log = LogLines(raw);
  ASSERT_GE(log.size(), 4u) << raw;
  EXPECT_NE(log[log.size() - 3].find(" CS SESSION ENDS."), std::string::npos) << raw;
  EXPECT_EQ(log[log.size() - 2], " ");
  EXPECT_EQ(log[log.size() - 1], " ");
  if (c.carrier_lost) {
    EXPECT_EQ(log[log.size() - 4].rfind("  CARRIER LOST! Abnormal exit at ", 0), 0u) << raw;
  }
  // Nothing was written to the caller's record.
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), ExitInfoBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostilePeers,
    ::testing::Values(
        // Negotiations without end, while nothing the door sends is read: the door's answers
        // have nowhere to go, and a peer that will not read is a line gone.
        HostilePeer{"floods_negotiations_and_never_reads",
                    {"--fault", std::string("flood-when=") + kQuestion},
                    "flooding negotiations",
                    5,
                    true,
                    false},
        // Far more than the port buffers, then the carrier drops: the drop is seen at once.
        HostilePeer{"sends_a_burst_then_drops_the_carrier",
                    {"--fault", std::string("burst-when=") + kQuestion},
                    "sent a burst of 262144 bytes",
                    3,
                    true,
                    true},
        HostilePeer{"resets_the_connection_mid_prompt",
                    {"--fault", std::string("reset-when=") + kQuestion},
                    "disconnect reset by the server",
                    3,
                    true,
                    true},
        // Noise may answer a question on the caller's behalf: whichever road it takes, the
        // session ends in order once the caller hangs up.
        HostilePeer{"trickles_noise_until_the_caller_hangs_up",
                    {"--fault", "noise", "--drop-after", "6"},
                    "connect",
                    15,
                    false,
                    false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace cs::blackbox
