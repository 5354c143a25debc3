/*
 * Implements the simulated clock and the date arithmetic it needs. Virtual time moves only through
 * AdvanceTo, which runs queued events in time order as it passes them. Every wait, IdlePoll and
 * WaitNextTick goes through AdvanceTo, so each of them is checked against the runaway limit and
 * dispatches due events.
 */
#include "platform/sim/sim_clock.h"

#include <cmath>
#include <string>

namespace cs::sim {

// Years are counted from March, so a leap day is the last day of its year; 1970-01-01 gives
// y=1969, era=4, yoe=369, doy=306, doe=135080, and 584388+135080-719468=0.
long DaysFromCivil(Date d) {
  long y = d.year - (d.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long mp = (d.month + 9) % 12;
  const long doy = (153 * mp + 2) / 5 + d.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = yoe + era * 400;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  return Date{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

SimClock::SimClock(Date date, double time_of_day)
    : start_date_(date), start_offset_(time_of_day), now_(time_of_day) {}

void SimClock::Advance(double seconds) {
  if (seconds < 0) seconds = 0;
  AdvanceTo(now_ + seconds);
}

void SimClock::AdvanceTo(double absolute) {
  // The limit applies to time elapsed since construction, and the throw happens before any event
  // runs.
  if (absolute - start_offset_ > runaway_limit_) {
    ran_away_ = true;
    throw TimeRanAway("simulated time ran past " + std::to_string(runaway_limit_) + " s");
  }
  // Events may schedule further events or wait themselves; run them in time order.
  while (!events_.empty() && events_.begin()->first <= absolute) {
    auto it = events_.begin();
    // The clock advances to each event's time before running it, so ScheduleIn inside an action
    // counts from that time; an event scheduled in the past never moves time back.
    if (it->first > now_) now_ = it->first;
    // The event is removed before it runs, so a Cancel or nested Advance inside the action cannot
    // run it again.
    auto action = std::move(it->second.second);
    events_.erase(it);
    action();
  }
  if (absolute > now_) now_ = absolute;
}

SimClock::EventId SimClock::ScheduleAt(double absolute, std::function<void()> action) {
  const EventId id = next_id_++;
  events_.emplace(absolute, std::make_pair(id, std::move(action)));
  return id;
}

// Ids that are unknown or already run are ignored.
void SimClock::Cancel(EventId id) {
  for (auto it = events_.begin(); it != events_.end(); ++it)
    if (it->second.first == id) {
      events_.erase(it);
      return;
    }
}

double SimClock::TimeOfDay() { return std::fmod(now_, 86400.0); }

Date SimClock::Today() {
  // With now_=90000, floor gives one day, so this returns the day after the start date.
  return CivilFromDays(DaysFromCivil(start_date_) + static_cast<long>(std::floor(now_ / 86400.0)));
}

void SimClock::IdlePoll() {
  // At most 64 passes in a row are skipped while input waits; the next pass advances a tick and
  // resets the count.
  if (input_pending && input_pending() && idle_skips_ < 64) {
    ++idle_skips_;
    return;
  }
  idle_skips_ = 0;
  Advance(kTick);
}

void SimClock::WaitNextTick() {
  // The 1e-9 keeps a time sitting on a tick boundary from rounding below it, so the call always
  // moves forward to the next tick.
  const double ticks = std::floor(now_ / kTick + 1e-9) + 1;
  AdvanceTo(ticks * kTick);
}

}  // namespace cs::sim
