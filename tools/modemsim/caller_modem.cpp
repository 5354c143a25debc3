/*
 * Simulates the caller's Hayes modem as a state machine: idle, ringing, answering, on line, and on
 * line in command mode. While on line, terminal bytes pass straight to the line; otherwise they
 * build an AT command line, which Execute runs letter by letter. Timed steps (repeated rings, the
 * answer handshake, the "+++" guard) run on the shared SimClock, and each scheduled callback holds
 * a weak_ptr to alive_, so none acts on a modem that is gone. EndCall is the one path back to idle
 * and cancels both pending events.
 */
#include "tools/modemsim/caller_modem.h"

#include <cctype>
#include <memory>

#include "platform/ascii_text.h"

namespace cs::modemsim {

namespace {
constexpr double kRingInterval = 6.0;
constexpr double kHandshake = 3.0;  // from ATA to CONNECT
constexpr double kGuard = 1.0;      // silence around "+++"
constexpr std::size_t kMaxCommandLine = 80;
}  // namespace

CallerModem::CallerModem(sim::SimClock& clock) : clock_(clock), escape_(clock) {}

// Clears the flag that every scheduled lambda checks before touching this object.
CallerModem::~CallerModem() { *alive_ = false; }

void CallerModem::Show(std::string_view text) {
  if (to_terminal && !text.empty()) to_terminal(text);
}

void CallerModem::Reply(const std::string& text) { Show("\r\n" + text + "\r\n"); }

// --- the caller's terminal ---

void CallerModem::FromTerminal(std::string_view bytes) {
  for (char c : bytes) {
    if (state_ == State::kOnline) {
      // The '+' bytes still go to the line below. The escape fires only after the guard second, so
      // the callback rechecks that the call is still on line.
      escape_.Passed(c == '+', kGuard, [this] {
        if (state_ != State::kOnline) return;
        state_ = State::kOnlineCommand;
        in_command_ = false;
        previous_ = 0;
        Reply("OK");
      });
      if (to_line) to_line(std::string_view(&c, 1));
      continue;
    }
    if (state_ == State::kAnswering) {
      // A key while the modems shake hands abandons the answer, as on a real modem.
      EndCall();
      Reply("NO CARRIER");
      continue;
    }
    CommandByte(c);
  }
}

void CallerModem::HangUp() {
  if (state_ == State::kIdle || state_ == State::kRinging) return;
  EndCall();
  if (hung_up) hung_up();
}

// Command mode: echoed (E1); a line starts at "AT" and ends at CR; backspace edits it.
void CallerModem::CommandByte(char c) {
  if (echo_) Show(std::string_view(&c, 1));
  if (!in_command_) {
    // Outside a line, only "A" then "T" (either case) starts one; other bytes are echoed and
    // dropped.
    const bool after_a = previous_ == 'A' || previous_ == 'a';
    previous_ = c;
    if (after_a && (c == 'T' || c == 't')) {
      in_command_ = true;
      line_ = "AT";
      previous_ = 0;
    }
    return;
  }
  if (c == '\r') {
    in_command_ = false;
    Execute(line_);
    return;
  }
  if (c == '\b' || c == 127) {
    // Backspace never erases the "AT" itself, and bytes past 80 characters are dropped.
    if (line_.size() > 2) line_.pop_back();
    return;
  }
  if (c == '\n') return;
  if (line_.size() < kMaxCommandLine) line_ += c;
}

void CallerModem::Execute(const std::string& line) {
  // Parsing starts just past "AT". number() consumes the digits after a letter and gives 0 when
  // there are none, so "ATE" turns echo off.
  std::size_t i = 2;
  auto number = [&] {
    int v = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
      v = v * 10 + (line[i++] - '0');
    return v;
  };
  while (i < line.size()) {
    const char c = UpperAscii(line[i++]);
    switch (c) {
      case 'A': {
        // A never replies OK. The reply is CONNECT after the handshake, or NO CARRIER here, and
        // the rest of the line is ignored.
        if (state_ != State::kRinging) {
          // Nobody is calling: the modem listens for a carrier that never comes.
          return Reply("NO CARRIER");
        }
        clock_.Cancel(ring_event_);
        ring_event_ = 0;
        state_ = State::kAnswering;
        std::weak_ptr<bool> alive = alive_;
        answer_event_ = clock_.ScheduleIn(kHandshake, [this, alive] {
          if (auto a = alive.lock(); !a || !*a) return;
          answer_event_ = 0;
          if (state_ != State::kAnswering) return;
          state_ = State::kOnline;
          escape_.Restart();
          Reply(connect_);
          if (answered) answered();
        });
        return;
      }
      case 'H':
        number();
        // H ends only a call kept in online command mode; otherwise the line still gets OK.
        if (state_ == State::kOnlineCommand) {
          EndCall();
          if (hung_up) hung_up();
        }
        break;
      case 'O':
        number();
        if (state_ != State::kOnlineCommand) return Reply("ERROR");
        state_ = State::kOnline;
        escape_.Restart();
        return Reply(connect_);
      case 'Z':
        number();
        echo_ = true;
        auto_answer_ = 0;
        break;
      case 'E':
        echo_ = number() != 0;
        break;
      case 'S': {
        const int reg = number();
        if (i < line.size() && line[i] == '=') {
          ++i;
          const int v = number();
          // Only S0 is kept. "ATS0=2" makes RingOnce answer at the second RING.
          if (reg == 0) auto_answer_ = v;
        } else if (i < line.size() && line[i] == '?') {
          ++i;
          if (reg == 0) Show("\r\n" + std::to_string(auto_answer_) + "\r\n");
        }
        break;
      }
      case 'D':
        // This simulation's caller only takes calls: the line is the BBS's call-back.
        return Reply("NO DIALTONE");
      default:
        number();
        break;
    }
  }
  // One OK covers the whole line, and letters run in order: in "ATE0Z" the Z turns echo back on.
  Reply("OK");
}

// --- the telephone line ---

void CallerModem::BeginOnline(const std::string& connect) {
  connect_ = connect;
  state_ = State::kOnline;
  escape_.Restart();
}

void CallerModem::FromLine(std::string_view bytes) {
  if (state_ == State::kOnline) Show(bytes);
}

void CallerModem::LineDropped() {
  if (state_ == State::kIdle) return;
  const bool was_ringing = state_ == State::kRinging;
  EndCall();
  // A call that was still ringing never showed a connection, so it ends without NO CARRIER.
  if (!was_ringing) Reply("NO CARRIER");
}

void CallerModem::Ring() {
  if (state_ != State::kIdle) return;  // busy: the BBS's modem finds no answer
  state_ = State::kRinging;
  rings_ = 0;
  RingOnce();
}

void CallerModem::RingOnce() {
  ring_event_ = 0;
  if (state_ != State::kRinging) return;
  ++rings_;
  Reply("RING");
  // Answering through Execute("ATA") works because the state is still kRinging here.
  if (auto_answer_ > 0 && rings_ >= auto_answer_) {
    Execute("ATA");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  ring_event_ = clock_.ScheduleIn(kRingInterval, [this, alive] {
    if (auto a = alive.lock(); a && *a) RingOnce();
  });
}

// Goes on line from any state, dropping a pending ring or handshake.
void CallerModem::Connected(const std::string& connect) {
  if (ring_event_) clock_.Cancel(ring_event_);
  if (answer_event_) clock_.Cancel(answer_event_);
  ring_event_ = answer_event_ = 0;
  state_ = State::kOnline;
  escape_.Restart();
  Reply(connect);
}

void CallerModem::EndCall() {
  escape_.Restart();
  // Ids are zeroed after cancelling, so a later EndCall or Connected does not cancel them again.
  for (auto* id : {&ring_event_, &answer_event_}) {
    if (*id) clock_.Cancel(*id);
    *id = 0;
  }
  in_command_ = false;
  previous_ = 0;
  state_ = State::kIdle;
}

}  // namespace cs::modemsim
