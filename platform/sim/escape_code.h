#pragma once

#include <functional>
#include <utility>

#include "platform/sim/sim_clock.h"

namespace cs::sim {

// The Hayes escape code ("+++") as a modem watches for it on line: the first escape character
// must follow a guard time of silence, each of the others come within the guard time of the
// one before, and a guard time of silence must follow the third; a byte in it breaks the code
// off.
class EscapeCode {
 public:
  explicit EscapeCode(SimClock& clock) : clock_(clock) {}
  ~EscapeCode() { Restart(); }
  EscapeCode(const EscapeCode&) = delete;
  EscapeCode& operator=(const EscapeCode&) = delete;

  // A byte passed on line now. Once it completes the code and the guard time after it has
  // passed in silence, `escaped` runs.
  void Passed(bool escape, double guard, std::function<void()> escaped) {
    constexpr double kEpsilon = 1e-9;
    const double now = clock_.Now();
    if (event_) {
      Restart();
    } else if (!escape) {
      count_ = 0;
    } else {
      if (count_ == 0)
        count_ = now - last_at_ + kEpsilon >= guard ? 1 : 0;
      else
        count_ = now - last_at_ <= guard + kEpsilon ? count_ + 1 : 0;
      if (count_ == 3) {
        count_ = 0;
        event_ = clock_.ScheduleIn(guard, [this, escaped = std::move(escaped)] {
          event_ = 0;
          escaped();
        });
      }
    }
    last_at_ = now;
  }
  // Forgets the count and a code waiting for its silence; the line was last used now.
  void Restart() {
    if (event_) clock_.Cancel(event_);
    event_ = 0;
    count_ = 0;
    last_at_ = clock_.Now();
  }

 private:
  SimClock& clock_;
  int count_ = 0;
  double last_at_ = -1e9;
  SimClock::EventId event_ = 0;
};

}  // namespace cs::sim
