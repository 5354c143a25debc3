#pragma once

#include <functional>

#include "platform/clock.h"

namespace cs::posix {

// The real clock: local time of day, and waits that sleep rather than spin. While it waits it
// calls `idle` (the console presenter) so the sysop's screen stays current.
class PosixClock : public Clock {
 public:
  double TimeOfDay() override;
  Date Today() override;
  void WaitSeconds(double seconds) override;
  void WaitTicks(int ticks) override { WaitSeconds(ticks / kTicksPerSecond); }
  void WaitNextTick() override;
  void WaitRetrace() override { WaitSeconds(1.0 / 70.0); }
  void WaitFineUnits(int units) override { WaitSeconds(units * 64e-6); }

  std::function<void()> idle;
};

// Sleeps for the given seconds (interrupt-safe).
void SleepSeconds(double seconds);

}  // namespace cs::posix
