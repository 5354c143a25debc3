#include "door/session/call_back.h"

#include <gtest/gtest.h>

#include <string>

#include "door/base/session_stop.h"
#include "tests/support/door_rig.h"

namespace cs {
namespace {

// A line that never falls silent: a noise character waits whenever the door looks, and a look
// that finds the buffer empty costs a clock tick, as on the real driver. No carrier.
struct NoisyLine : SerialPort {
  explicit NoisyLine(sim::SimClock& c) : clock(c) {}
  bool Open(const PortSettings&) override { return true; }
  void Close() override {}
  bool IsOpen() const override { return true; }
  void DiscardInput() override { waiting = 0; }
  int Available() override {
    if (waiting == 0) {
      clock.Advance(sim::SimClock::kTick);
      waiting = 1;
    }
    return waiting;
  }
  int ReadChar() override {
    if (waiting == 0) return -1;
    --waiting;
    return 0x7f;
  }
  bool SendChar(char c) override {
    if (sent.empty()) first_sent_at = clock.Now();
    sent += c;
    return true;
  }
  bool CarrierLost() override { return true; }
  void SetDtr(bool) override {}
  void SetCarrierWatch(CarrierWatchMode) override {}

  sim::SimClock& clock;
  int waiting = 0;
  std::string sent;
  double first_sent_at = -1;
};

// Emptying the receive buffer before the modem is initialised gives up after a few seconds of
// noise: the initialisation is sent, and here, drowned in the noise, it goes unanswered.
TEST(CallBack, LineNoiseDoesNotHoldThePreparation) {
  testing::DoorRig rig;
  rig.folder.Write("cs.log", "");
  rig.sim.clock.SetRunawayLimit(600);
  NoisyLine line(rig.sim.clock);
  Machine machine{rig.sim.clock, rig.sim.keyboard, rig.sim.screen, line, &rig.sim.shell};
  Door door(machine, rig.folder.path());
  door.session.DialNumber = "555-1234";
  const double start = rig.sim.clock.Now();

  EXPECT_THROW(CallBack(door), SessionStop);

  EXPECT_EQ(line.sent, "AT&D3&C1Q0V1E0S7=50\r");
  // At most 5 seconds of emptying (counted in whole seconds), then the 2-second pause.
  EXPECT_LE(line.first_sent_at - start, 5 + 2 + 1);
  EXPECT_EQ(
      rig.folder.Read("cs.log").rfind("  !!! Unable to initialize modem! Going down. !!!\r\n", 0),
      0u);
}

}  // namespace
}  // namespace cs
