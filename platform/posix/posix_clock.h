#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/posix/poller.h"

namespace cs::posix {

// The real clock: local time of day, and waits that sleep rather than spin. While it waits it
// serves `poller` (so the serial line keeps being read) and calls `idle` about once a tick
// (the console presenter, which also takes the keys typed meanwhile).
class PosixClock : public Clock {
 public:
  explicit PosixClock(Poller* waits_on = nullptr) : poller(waits_on) {}

  double TimeOfDay() override;
  Date Today() override;
  void WaitSeconds(double seconds) override;
  void WaitTicks(int ticks) override { WaitSeconds(ticks / kTicksPerSecond); }
  void WaitNextTick() override;
  void WaitRetrace() override { WaitSeconds(1.0 / 70.0); }
  void WaitFineUnits(int units) override { WaitSeconds(units * 64e-6); }

  Poller* poller = nullptr;
  std::function<void()> idle;
};

// Sleeps for the given seconds (interrupt-safe).
void SleepSeconds(double seconds);

}  // namespace cs::posix
