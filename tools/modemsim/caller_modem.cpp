#include "tools/modemsim/caller_modem.h"

#include <memory>

namespace cs::modemsim {

namespace {
constexpr double kRingInterval = 6.0;
constexpr double kHandshake = 3.0;  // from ATA to CONNECT
constexpr double kGuard = 1.0;      // silence around "+++"
constexpr std::size_t kMaxCommandLine = 80;
}  // namespace

CallerModem::CallerModem(sim::SimClock& clock) : clock_(clock), escape_(clock) {}

CallerModem::~CallerModem() { *alive_ = false; }

void CallerModem::Show(std::string_view text) {
  if (to_terminal && !text.empty()) to_terminal(text);
}

void CallerModem::Reply(const std::string& text) { Show("\r\n" + text + "\r\n"); }

// --- the caller's terminal ---

void CallerModem::FromTerminal(std::string_view bytes) {
  for (char c : bytes) {
    if (state_ == State::kOnline) {
      escape_.Passed(c == '+', kGuard, [this] {
        if (state_ != State::kOnline) return;
        state_ = State::kOnlineCommand;
        in_command_ = false;
        start_.Forget();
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
    // This modem has no "A/": only "AT" starts a line.
    if (start_.Typed(c) == sim::CommandStart::Seen::kAt) {
      in_command_ = true;
      line_ = "AT";
    }
    return;
  }
  if (c == '\r') {
    in_command_ = false;
    Execute(line_);
    return;
  }
  if (c == '\b' || c == 127) {
    if (line_.size() > 2) line_.pop_back();
    return;
  }
  if (c == '\n') return;
  if (line_.size() < kMaxCommandLine) line_ += c;
}

void CallerModem::Execute(const std::string& line) {
  const sim::AtStep end = sim::RunCommandLine(
      line,
      [this](char letter, sim::AtCommandReader& reader) { return RunCommand(letter, reader); });
  if (end == sim::AtStep::kNext) Reply("OK");
  if (end == sim::AtStep::kError) Reply("ERROR");
}

sim::AtStep CallerModem::RunCommand(char letter, sim::AtCommandReader& reader) {
  switch (letter) {
    case 'A':
      return AnswerCommand();
    case 'D':
      // This simulation's caller only takes calls: the line is the BBS's call-back.
      Reply("NO DIALTONE");
      return sim::AtStep::kDone;
    case 'E':
      echo_ = reader.Number() != 0;
      return sim::AtStep::kNext;
    case 'H':
      return HookCommand(reader);
    case 'O':
      return OnlineCommand(reader);
    case 'S':
      return RegisterCommand(reader);
    case 'Z':
      reader.Number();
      echo_ = true;
      auto_answer_ = 0;
      return sim::AtStep::kNext;
    default:
      // Accepted, and nothing this modem models changes.
      reader.Number();
      return sim::AtStep::kNext;
  }
}

sim::AtStep CallerModem::AnswerCommand() {
  if (state_ != State::kRinging) {
    // Nobody is calling: the modem listens for a carrier that never comes.
    Reply("NO CARRIER");
    return sim::AtStep::kDone;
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
  return sim::AtStep::kDone;
}

sim::AtStep CallerModem::HookCommand(sim::AtCommandReader& reader) {
  reader.Number();
  if (state_ == State::kOnlineCommand) {
    EndCall();
    if (hung_up) hung_up();
  }
  return sim::AtStep::kNext;
}

sim::AtStep CallerModem::OnlineCommand(sim::AtCommandReader& reader) {
  reader.Number();
  if (state_ != State::kOnlineCommand) return sim::AtStep::kError;
  state_ = State::kOnline;
  escape_.Restart();
  Reply(connect_);
  return sim::AtStep::kDone;
}

// Only S0, the rings before the modem answers by itself, is kept.
sim::AtStep CallerModem::RegisterCommand(sim::AtCommandReader& reader) {
  const int reg = reader.Number();
  if (reader.Take('=')) {
    const int value = reader.Number();
    if (reg == 0) auto_answer_ = value;
  } else if (reader.Take('?')) {
    if (reg == 0) Show("\r\n" + std::to_string(auto_answer_) + "\r\n");
  }
  return sim::AtStep::kNext;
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
  if (auto_answer_ > 0 && rings_ >= auto_answer_) {
    Execute("ATA");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  ring_event_ = clock_.ScheduleIn(kRingInterval, [this, alive] {
    if (auto a = alive.lock(); a && *a) RingOnce();
  });
}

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
  for (auto* id : {&ring_event_, &answer_event_}) {
    if (*id) clock_.Cancel(*id);
    *id = 0;
  }
  in_command_ = false;
  start_.Forget();
  state_ = State::kIdle;
}

}  // namespace cs::modemsim
