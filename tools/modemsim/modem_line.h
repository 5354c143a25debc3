#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_caller.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_modem.h"
#include "platform/sim/sim_serial.h"
#include "tools/modemsim/caller_modem.h"
#include "tools/modemsim/caller_pty.h"
#include "tools/modemsim/line_server.h"
#include "tools/modemsim/sim_line.h"

namespace cs::modemsim {

// One step of the caller's script: when the screen shows `shown`, type `typed` (or hang up).
struct CallerStep {
  std::string shown;
  std::string typed;
  bool hang_up = false;
};

struct ModemScenario {
  std::string connect = "CONNECT 2400";         // the call the door starts on; empty: no call
  std::string answer_connect = "CONNECT 2400";  // a call-back the caller's modem answers
  std::vector<CallerStep> steps;
  std::vector<sim::DialOutcome> dials;
  double drop_after = -1;  // the caller hangs up this long after the door connects
  double typing_interval = 0.05;
  double answer_delay = 0.5;
  std::string caller_screen_path;  // the caller's screen is written there as it changes
  // The caller notes the `note_length` characters the door shows after `note_after`; the
  // token {noted} in a step's keys stands for them.
  std::string note_after;
  std::size_t note_length = 0;
};

// The simulated Hayes modem with the simulated caller behind it, who has a modem of his own
// (the call-back rings there and is answered with ATA), on real time: the devices'
// virtual clock is moved forward to the real time that passed (never ahead of it), so every
// pause, guard time and time-out they keep lasts as long as it says.
class ModemLine : public SimLine {
 public:
  ModemLine(const ModemScenario& scenario, EventLog& log);
  ~ModemLine() override;

  void Advance(double now) override;
  void Connected(double now) override;
  void FromDte(std::string_view bytes) override;
  std::string TakeToDte() override;
  void SetDtr(bool on) override { port_.SetDtr(on); }
  std::uint8_t ModemLines() override;

  const sim::SimCaller& Caller() const { return caller_; }
  // A person's terminal program on `terminal` is the caller's terminal from now on (the
  // simulated caller's screen still shows what reaches it).
  void AttachCallerTerminal(CallerPty* terminal) { terminal_ = terminal; }

 private:
  void Report();
  void WriteCallerScreen();
  // Hands the script to the caller up to the first step that needs what is not noted yet.
  void PassSteps();
  void TakeNote();

  ModemScenario scenario_;
  EventLog& log_;
  sim::SimClock clock_;
  sim::SimSerialPort port_;  // the cable's end at the modem
  sim::SimModem modem_;
  CallerModem caller_modem_;  // the caller's own modem, between his terminal and the line
  sim::SimCaller caller_;
  bool first_connection_ = true;
  std::size_t commands_logged_ = 0;
  std::size_t dials_logged_ = 0;
  std::string screen_written_;
  bool caller_hung_up_ = false;
  std::size_t steps_passed_ = 0;
  std::string noted_;
  std::size_t note_scanned_ = 0;  // how much the caller had received at the last look
  CallerPty* terminal_ = nullptr;
};

}  // namespace cs::modemsim
