#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

#include "platform/clock.h"

namespace cs::sim {

// Thrown when simulated time runs past the limit a test allows: a loop that never ends
// fails the test instead of hanging it.
struct TimeRanAway : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Virtual time with an event queue. Time only moves when the code under test waits (or polls
// and finds nothing); events scheduled by the simulated modem, caller and keyboard run in
// order as time passes them.
class SimClock : public Clock {
 public:
  static constexpr double kTick = 1.0 / Clock::kTicksPerSecond;

  // The simulation starts on `date` at `time_of_day` seconds after midnight.
  explicit SimClock(Date date = {1990, 12, 10}, double time_of_day = 12 * 3600.0);

  // Seconds since midnight of the starting day (grows past 86400 across midnight).
  double Now() const { return now_; }
  void Advance(double seconds);
  void AdvanceTo(double absolute);

  using EventId = std::uint64_t;
  EventId ScheduleAt(double absolute, std::function<void()> action);
  EventId ScheduleIn(double seconds, std::function<void()> action) {
    return ScheduleAt(now_ + seconds, std::move(action));
  }
  void Cancel(EventId id);

  // Simulated seconds after which Advance throws TimeRanAway (default: three days).
  void SetRunawayLimit(double seconds) { runaway_limit_ = seconds; }
  // True once TimeRanAway was thrown. The door's frame catches every exception (and ends the
  // session as after an internal error), so a test of a whole session asks here.
  bool RanAway() const { return ran_away_; }

  double TimeOfDay() override;
  Date Today() override;
  void WaitSeconds(double seconds) override { Advance(seconds); }
  void WaitTicks(int ticks) override { Advance(ticks * kTick); }
  void WaitNextTick() override;
  void WaitRetrace() override {
    ++retraces_;
    Advance(1.0 / 70.0);
  }
  void WaitFineUnits(int units) override { Advance(units * 64e-6); }

  // How many waits of each kind the code made (tests of pacing and explosion steps).
  int Retraces() const { return retraces_; }

  // A poll of a simulated input found nothing. One clock tick passes, unless another input
  // still holds something the polling loop is about to read in the same pass (a DOS loop
  // spins through such passes in microseconds); after a run of such passes time moves anyway,
  // so a loop that never reads that input still reaches its time-out.
  void IdlePoll();
  // Set by the machine's wiring: true while some input holds data ready to be read.
  std::function<bool()> input_pending;

 private:
  Date start_date_;
  double start_offset_;  // time of day at construction
  double now_;           // seconds since the start day's midnight
  double runaway_limit_ = 3 * 86400.0;
  bool ran_away_ = false;
  std::multimap<double, std::pair<EventId, std::function<void()>>> events_;
  EventId next_id_ = 1;
  int retraces_ = 0;
  int idle_skips_ = 0;
};

// Days since 1 January 1970 for a civil date, and back.
long DaysFromCivil(Date d);
Date CivilFromDays(long days);

}  // namespace cs::sim
