#pragma once

#include <deque>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/sim/sim_clock.h"

namespace cs::sim {

// The sysop's keyboard, scripted: keys become readable at the virtual time they are typed.
// A read that finds nothing lets one clock tick pass, so polling loops always make progress.
class SimKeyboard : public Keyboard {
 public:
  explicit SimKeyboard(SimClock& clock) : clock_(clock) {}

  // Key typed at an absolute simulated time (SimClock::Now scale); now when omitted.
  void Press(Key key, double at = -1);
  void Press(int ch, double at = -1) { Press(Key{ch, 0}, at); }
  // Each character of the text, typed at the same moment.
  void Type(std::string_view text, double at = -1);
  bool Empty() const { return keys_.empty(); }
  // A key has been typed and waits to be read.
  bool HasDue() const { return !keys_.empty() && keys_.front().at <= clock_.Now(); }

  std::optional<Key> ReadKey() override;
  std::optional<Key> PeekKey() override;
  // The terminal hangs up at the given simulated time (now when omitted).
  void HangUp(double at = -1) { gone_at_ = at < 0 ? clock_.Now() : at; }
  bool Gone() override { return gone_at_ >= 0 && clock_.Now() >= gone_at_; }

 private:
  struct Timed {
    double at;
    Key key;
  };
  SimClock& clock_;
  std::deque<Timed> keys_;
  double gone_at_ = -1;
};

}  // namespace cs::sim
