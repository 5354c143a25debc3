#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sim/at_command.h"
#include "platform/sim/escape_code.h"
#include "platform/sim/sim_clock.h"

namespace cs::modemsim {

// The caller's own Hayes modem, between his terminal and the telephone line to the BBS's
// modem. On line, what he types goes to the BBS and what the BBS sends reaches his screen;
// once the call ends ("NO CARRIER") the modem takes commands and nothing of the BBS's side
// reaches the screen until a new call connects. A call from the BBS rings ("RING" every six
// seconds); ATA answers it (or S0=n after n rings), and after the modems' handshake both
// sides report the connection. Commands: A, H, O, Z, E0/E1, S0=n; others are accepted with
// "OK". "+++" with a second of silence on both sides leaves the call for command mode.
class CallerModem {
 public:
  explicit CallerModem(sim::SimClock& clock);
  ~CallerModem();
  CallerModem(const CallerModem&) = delete;
  CallerModem& operator=(const CallerModem&) = delete;

  // --- wiring ---
  std::function<void(std::string_view)> to_terminal;  // what the caller's screen receives
  std::function<void(std::string_view)> to_line;      // data for the BBS's modem, on line
  std::function<void()> hung_up;                      // this modem left a call
  std::function<void()> answered;                     // this modem took the BBS's call

  // --- the caller's terminal ---
  void FromTerminal(std::string_view bytes);
  // The person puts the receiver down (his terminal program's hang-up).
  void HangUp();

  // --- the telephone line ---
  // The modem is on line already (the call to the BBS that the door starts on).
  void BeginOnline(const std::string& connect);
  void FromLine(std::string_view bytes);
  // The BBS's side ended the call (or stopped dialing this line).
  void LineDropped();
  // The BBS's modem dials this line.
  void Ring();
  // The BBS's modem connected without this modem's answer (a scripted far end).
  void Connected(const std::string& connect);

  bool OnLine() const { return state_ == State::kOnline; }
  // The connect text shown when this modem answers.
  void SetConnectText(std::string text) { connect_ = std::move(text); }

 private:
  enum class State { kIdle, kRinging, kAnswering, kOnline, kOnlineCommand };

  void Show(std::string_view text);
  void Reply(const std::string& text);
  void CommandByte(char c);
  void Execute(const std::string& line);
  // One command of a line: its letter, the reader just past it.
  sim::AtStep RunCommand(char letter, sim::AtCommandReader& reader);
  sim::AtStep AnswerCommand();                                // A
  sim::AtStep HookCommand(sim::AtCommandReader& reader);      // H: hangs up a call kept
  sim::AtStep OnlineCommand(sim::AtCommandReader& reader);    // O: back on line
  sim::AtStep RegisterCommand(sim::AtCommandReader& reader);  // S0=n, S0?
  void RingOnce();
  void EndCall();

  sim::SimClock& clock_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  State state_ = State::kIdle;
  std::string connect_ = "CONNECT 2400";
  bool echo_ = true;
  int auto_answer_ = 0;  // S0
  int rings_ = 0;
  std::string line_;
  bool in_command_ = false;
  sim::CommandStart start_;
  sim::EscapeCode escape_;
  sim::SimClock::EventId ring_event_ = 0;
  sim::SimClock::EventId answer_event_ = 0;
};

}  // namespace cs::modemsim
