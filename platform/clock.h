#pragma once

namespace cs {

inline constexpr int kSecondsPerDay = 86400;

// Seconds from `since` to `now`, both times of day: a day is added when midnight has passed
// in between.
inline double SecondsSince(double since, double now) {
  const double e = now - since;
  return e < 0 ? e + kSecondsPerDay : e;
}

struct Date {
  int year = 1990;
  int month = 1;
  int day = 1;
};

// Time as the PC's BIOS gives it: the time of day in seconds after midnight, today's
// date, and the waits the door uses. A clock tick is 1/18.2 second.
class Clock {
 public:
  static constexpr double kTicksPerSecond = 18.2;

  virtual ~Clock() = default;
  // Seconds after midnight, with fraction (0 <= t < kSecondsPerDay).
  virtual double TimeOfDay() = 0;
  virtual Date Today() = 0;
  virtual void WaitSeconds(double seconds) = 0;
  virtual void WaitTicks(int ticks) = 0;
  // Returns at the next clock tick (at most one tick from now).
  virtual void WaitNextTick() = 0;
  // One vertical retrace of the display (about 1/70 second).
  virtual void WaitRetrace() = 0;
  // One horizontal retrace period (about 64 microseconds), the unit of fine pauses.
  virtual void WaitFineUnits(int units) = 0;
};

}  // namespace cs
