#include "platform/sim/sim_modem.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace cs::sim {

namespace {

constexpr char kXon = static_cast<char>(SimSerialPort::kXon);
constexpr char kXoff = static_cast<char>(SimSerialPort::kXoff);
constexpr double kRingInterval = 6.0;
constexpr double kAnswerTime = 3.0;
constexpr std::size_t kMaxCommandLine = 255;

// The numeric form (V0) of the verbal result codes.
std::string NumericCode(const std::string& text) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"OK", "0"},        {"CONNECT", "1"},       {"RING", "2"},          {"NO CARRIER", "3"},
      {"ERROR", "4"},     {"CONNECT 1200", "5"},  {"NO DIALTONE", "6"},   {"BUSY", "7"},
      {"NO ANSWER", "8"}, {"CONNECT 2400", "10"}, {"CONNECT 4800", "11"}, {"CONNECT 9600", "12"},
  };
  for (const auto& [verbal, code] : kCodes)
    if (text == verbal) return code;
  if (text.rfind("CONNECT", 0) == 0) return "1";
  return {};
}

}  // namespace

// The profile a sysop's modem is set up with for a BBS.
std::array<int, 64> ModemProfile::DefaultRegisters() {
  std::array<int, 64> s{};
  s[2] = 43;   // escape character "+"
  s[3] = 13;   // end of a command line
  s[4] = 10;   // line feed in verbal results
  s[5] = 8;    // backspace
  s[7] = 50;   // seconds to wait for a carrier
  s[12] = 50;  // escape guard time, fiftieths of a second
  s[25] = 5;   // DTR must stay low this many hundredths before the modem acts
  return s;
}

DialOutcome DialOutcome::Connect(std::string text, double at) {
  DialOutcome o;
  o.at = at;
  o.result = std::move(text);
  o.connects = true;
  return o;
}

DialOutcome DialOutcome::Result(std::string text, double at) {
  DialOutcome o;
  o.at = at;
  o.result = std::move(text);
  return o;
}

DialOutcome DialOutcome::Silence() {
  DialOutcome o;
  o.gives_up = false;
  return o;
}

DialOutcome DialOutcome::EndlessRinging(double every) {
  DialOutcome o;
  o.ringing_every = every;
  o.gives_up = false;
  return o;
}

SimModem::SimModem(SimClock& clock, SimSerialPort& port)
    : clock_(clock), port_(port), escape_(clock) {
  port_.Attach(this);
}

SimModem::~SimModem() {
  *alive_ = false;
  port_.Attach(nullptr);
}

void SimModem::ScheduleCallEvent(double in, std::function<void()> action) {
  std::weak_ptr<bool> alive = alive_;
  const auto id = clock_.ScheduleIn(in, [alive, action = std::move(action)] {
    if (auto a = alive.lock(); a && *a) action();
  });
  call_events_.push_back(id);
}

void SimModem::CancelCallEvents() {
  for (auto id : call_events_) clock_.Cancel(id);
  call_events_.clear();
}

// --- scripting ---

void SimModem::ScriptDial(DialOutcome outcome) { script_.push_back(std::move(outcome)); }

void SimModem::IncomingCall(int rings, std::string connect) {
  incoming_ = true;
  incoming_rings_left_ = rings;
  rings_heard_ = 0;
  incoming_connect_ = std::move(connect);
  if (ring_event_) clock_.Cancel(ring_event_);
  Ring();
}

// One ring of an incoming call; a ring interval after the last one the caller gives up.
void SimModem::Ring() {
  ring_event_ = 0;
  if (!incoming_) return;
  if (incoming_rings_left_ <= 0) {
    incoming_ = false;
    return;
  }
  --incoming_rings_left_;
  if (powered_ && state_ == State::kIdle) {
    ++rings_heard_;
    Reply("RING");
    if (profile_.s[0] > 0 && rings_heard_ >= profile_.s[0]) {
      Answer();
      return;
    }
  }
  std::weak_ptr<bool> alive = alive_;
  ring_event_ = clock_.ScheduleIn(kRingInterval, [this, alive] {
    if (auto a = alive.lock(); a && *a) Ring();
  });
}

void SimModem::BeginOnline(std::string connect) {
  CancelCallEvents();
  state_ = State::kOnline;
  carrier_ = true;
  connect_text_ = std::move(connect);
  escape_.Restart();
}

void SimModem::SetStoredProfile(const ModemProfile& profile) {
  stored_ = profile;
  profile_ = profile;
}

void SimModem::SetPowered(bool on) {
  if (on == powered_) return;
  powered_ = on;
  if (!on) {
    EndCall();
    to_dte_.clear();
    Reset();
  }
}

void SimModem::Noise(std::string_view bytes) {
  if (powered_) ToDte(bytes);
}

void SimModem::CarrierBlip(double seconds) {
  if (!powered_ || !carrier_) return;
  carrier_ = false;
  ScheduleCallEvent(seconds, [this] {
    if (state_ == State::kOnline || state_ == State::kOnlineCommand) carrier_ = true;
  });
}

// --- far end ---

void SimModem::FromPeer(std::string_view bytes) {
  if (powered_ && state_ == State::kOnline) ToDte(bytes);
}

void SimModem::PeerHangsUp() {
  if (!powered_) return;
  if (state_ != State::kOnline && state_ != State::kOnlineCommand) return;
  EndCall(ChangeBy::FarEnd);
  Reply("NO CARRIER");
}

void SimModem::FarEndAnswers(const std::string& connect) {
  if (!powered_ || state_ != State::kDialing) return;
  CancelCallEvents();
  ConnectCall(connect, ChangeBy::FarEnd);
}

// --- bytes from the door ---

void SimModem::FromDte(char ch) {
  if (!powered_) return;
  if (profile_.xon_xoff && (ch == kXon || ch == kXoff)) {
    dte_paused_ = (ch == kXoff);
    Pump();
    return;
  }
  const auto c = static_cast<unsigned char>(ch);
  switch (state_) {
    case State::kOnline:
      OnlineByte(c);
      break;
    case State::kDialing:
    case State::kAnswering:
      // Any character from the computer abandons a call being set up.
      EndCall();
      Reply("NO CARRIER");
      break;
    case State::kIdle:
    case State::kOnlineCommand:
      // With DTR low (and DTR honoured) the modem takes no commands.
      if (!dtr_ && profile_.dtr_mode != 0) return;
      CommandByte(c);
      break;
  }
}

// Online: everything is data for the far end. Three escape characters preceded by a guard time
// of silence, typed within the guard time of each other, and followed by a guard time of
// silence, put the modem in command mode while keeping the call.
void SimModem::OnlineByte(unsigned char c) {
  const int escape = profile_.s[2];
  escape_.Passed(escape <= 127 && c == escape, GuardTime(), [this] {
    if (state_ != State::kOnline) return;
    state_ = State::kOnlineCommand;
    in_command_ = false;
    start_.Forget();
    Reply("OK");
  });
  const char ch = static_cast<char>(c);
  sent_to_peer_ += ch;
  if (to_peer_) to_peer_(std::string_view(&ch, 1));
}

// Command mode: characters are echoed (E1); a command line starts at "AT" (any case) and ends
// at the S3 character; what comes before "AT" is ignored.
void SimModem::CommandByte(unsigned char c) {
  if (profile_.echo) {
    const char ch = static_cast<char>(c);
    ToDte(std::string_view(&ch, 1));
  }
  if (!in_command_) {
    switch (start_.Typed(static_cast<char>(c))) {
      case CommandStart::Seen::kAt:
        in_command_ = true;
        line_ = "AT";
        line_overflow_ = false;
        break;
      case CommandStart::Seen::kRepeat:
        if (!last_line_.empty()) Execute(last_line_);
        break;
      case CommandStart::Seen::kNothing:
        break;
    }
    return;
  }
  if (c == profile_.s[3]) {
    in_command_ = false;
    if (line_overflow_)
      Reply("ERROR");
    else
      Execute(line_);
    return;
  }
  if (c == profile_.s[5]) {
    if (line_.size() > 2) line_.pop_back();
    return;
  }
  if (c == profile_.s[4] || c == static_cast<unsigned char>(kXon) ||
      c == static_cast<unsigned char>(kXoff))
    return;
  if (line_.size() >= kMaxCommandLine)
    line_overflow_ = true;
  else
    line_ += static_cast<char>(c);
}

namespace {

// The commands that set one setting of the profile from their number: the largest number each
// takes (a larger one is an ERROR) and what the number sets.
struct ProfileSetting {
  char letter;
  int most;
  void (*set)(ModemProfile& profile, int value);
};

// clang-format off
constexpr ProfileSetting kSettings[] = {
    {'E', 1, [](ModemProfile& p, int v) { p.echo = v == 1; }},
    {'V', 1, [](ModemProfile& p, int v) { p.verbal = v == 1; }},
    {'Q', 1, [](ModemProfile& p, int v) { p.quiet = v == 1; }},
    {'M', 3, [](ModemProfile& p, int v) { p.speaker = v; }},
};
constexpr ProfileSetting kAmpersandSettings[] = {
    {'C', 1, [](ModemProfile& p, int v) { p.dcd_mode = v; }},
    {'D', 3, [](ModemProfile& p, int v) { p.dtr_mode = v; }},
};
// clang-format on

// Sets what the command of `letter` sets, from the number that follows it; kError when it
// is too large.
template <std::size_t N>
std::optional<AtStep> ApplySetting(const ProfileSetting (&table)[N], char letter,
                                   AtCommandReader& reader, ModemProfile& profile) {
  for (const ProfileSetting& setting : table) {
    if (setting.letter != letter) continue;
    const int value = reader.Number();
    if (value > setting.most) return AtStep::kError;
    setting.set(profile, value);
    return AtStep::kNext;
  }
  return std::nullopt;
}

}  // namespace

void SimModem::Execute(const std::string& line) {
  commands_.push_back(line);
  last_line_ = line;
  const AtStep end = RunCommandLine(
      line, [this](char letter, AtCommandReader& reader) { return RunCommand(letter, reader); });
  if (end == AtStep::kNext) Reply("OK");
  if (end == AtStep::kError) Reply("ERROR");
}

AtStep SimModem::RunCommand(char letter, AtCommandReader& reader) {
  using Command = AtStep (SimModem::*)(AtCommandReader&);
  static constexpr std::pair<char, Command> kCommands[] = {
      {'H', &SimModem::HookCommand},     {'Z', &SimModem::ResetCommand},
      {'S', &SimModem::RegisterCommand}, {'&', &SimModem::AmpersandCommand},
      {'D', &SimModem::DialCommand},     {'A', &SimModem::AnswerCommand},
      {'O', &SimModem::OnlineCommand},
  };
  if (const auto step = ApplySetting(kSettings, letter, reader, profile_)) return *step;
  for (const auto& [command_letter, command] : kCommands)
    if (command_letter == letter) return (this->*command)(reader);
  // Other command letters (B, L, X, ...) are valid and change nothing the simulation models;
  // anything else is not a command.
  if (letter < 'A' || letter > 'Z') return AtStep::kError;
  reader.Number();
  return AtStep::kNext;
}

AtStep SimModem::HookCommand(AtCommandReader& reader) {
  const int value = reader.Number();
  if (value > 1) return AtStep::kError;
  if (value == 0) EndCall();
  return AtStep::kNext;
}

AtStep SimModem::ResetCommand(AtCommandReader& reader) {
  reader.Number();
  EndCall();
  Reset();
  return AtStep::kNext;
}

AtStep SimModem::RegisterCommand(AtCommandReader& reader) {
  const std::optional<int> reg = reader.Digits();
  if (!reg || *reg >= static_cast<int>(profile_.s.size())) return AtStep::kError;
  if (reader.Take('=')) {
    const int value = reader.Number();
    if (value > 255) return AtStep::kError;
    profile_.s[*reg] = value;
    return AtStep::kNext;
  }
  if (reader.Take('?')) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", profile_.s[*reg]);
    Info(buf);
    return AtStep::kNext;
  }
  return AtStep::kError;
}

AtStep SimModem::AmpersandCommand(AtCommandReader& reader) {
  if (reader.Done()) return AtStep::kError;
  const char sub = reader.Next();
  if (sub < 'A' || sub > 'Z') return AtStep::kError;
  if (const auto step = ApplySetting(kAmpersandSettings, sub, reader, profile_)) return *step;
  const int value = reader.Number();
  if (sub == 'K') {
    if (value > 6) return AtStep::kError;
    profile_.xon_xoff = value == 4;
    if (!profile_.xon_xoff) dte_paused_ = false;
  } else if (sub == 'F') {
    profile_ = ModemProfile{};
  } else if (sub == 'W') {
    stored_ = profile_;
  }
  return AtStep::kNext;
}

AtStep SimModem::DialCommand(AtCommandReader& reader) {
  if (state_ != State::kIdle) return AtStep::kError;
  StartDial(reader.Rest());
  return AtStep::kDone;
}

AtStep SimModem::AnswerCommand(AtCommandReader& /*reader*/) {
  if (state_ != State::kIdle) return AtStep::kError;
  Answer();
  return AtStep::kDone;
}

AtStep SimModem::OnlineCommand(AtCommandReader& reader) {
  reader.Number();
  if (state_ != State::kOnlineCommand) return AtStep::kError;
  state_ = State::kOnline;
  escape_.Restart();
  Reply(connect_text_);
  return AtStep::kDone;
}

void SimModem::StartDial(const std::string& dial_string) {
  dials_.push_back(dial_string);
  DialOutcome outcome;  // unscripted: nobody answers, S7 ends the call
  const bool scripted = !script_.empty();
  if (scripted) {
    outcome = std::move(script_.front());
    script_.pop_front();
  }
  state_ = State::kDialing;
  const double s7 = CarrierWait();
  if (!scripted && far_end_.ring) {
    // The far end's modem rings; it answers with FarEndAnswers, or S7 ends the call.
    ScheduleCallEvent(s7, [this] {
      if (state_ != State::kDialing) return;
      EndCall();
      Reply("NO CARRIER");
    });
    far_end_.ring();
    return;
  }
  const bool ends = !outcome.result.empty() || outcome.connects;
  if (ends && (!outcome.gives_up || outcome.at < s7)) {
    ScheduleCallEvent(outcome.at, [this, outcome] {
      if (state_ != State::kDialing) return;
      CancelCallEvents();
      if (outcome.connects) {
        ConnectCall(outcome.result);
      } else {
        state_ = State::kIdle;
        Reply(outcome.result);
      }
    });
  } else if (outcome.gives_up) {
    GiveUpAfter(s7, State::kDialing);
  }
  if (outcome.ringing_every > 0) ReportRinging(outcome.ringing_every);
}

// The far phone rings: "RINGING" every so often while the dial goes on.
void SimModem::ReportRinging(double every) {
  ScheduleCallEvent(every, [this, every] {
    if (state_ != State::kDialing) return;
    Reply("RINGING");
    ReportRinging(every);
  });
}

void SimModem::Answer() {
  state_ = State::kAnswering;
  if (incoming_) {
    incoming_ = false;
    incoming_rings_left_ = 0;
    rings_heard_ = 0;
    if (ring_event_) clock_.Cancel(ring_event_);
    ring_event_ = 0;
    const std::string connect = incoming_connect_;
    ScheduleCallEvent(kAnswerTime, [this, connect] {
      if (state_ != State::kAnswering) return;
      CancelCallEvents();
      ConnectCall(connect);
    });
    return;
  }
  GiveUpAfter(CarrierWait(), State::kAnswering);
}

void SimModem::GiveUpAfter(double seconds, State setting_up) {
  ScheduleCallEvent(seconds, [this, setting_up] {
    if (state_ != setting_up) return;
    CancelCallEvents();
    state_ = State::kIdle;
    Reply("NO CARRIER");
  });
}

void SimModem::ConnectCall(const std::string& text, ChangeBy by) {
  state_ = State::kOnline;
  carrier_ = true;
  connect_text_ = text;
  escape_.Restart();
  Reply(text);
  if (by == ChangeBy::ThisSide && far_end_.connected) far_end_.connected(text);
}

// On hook: the call (or its setting-up) ends and the carrier goes.
void SimModem::EndCall(ChangeBy by) {
  const bool in_call = state_ != State::kIdle;
  CancelCallEvents();
  escape_.Restart();
  carrier_ = false;
  state_ = State::kIdle;
  in_command_ = false;
  if (in_call && by == ChangeBy::ThisSide && far_end_.call_ended) far_end_.call_ended();
}

void SimModem::Reset() {
  profile_ = stored_;
  in_command_ = false;
  start_.Forget();
  dte_paused_ = false;
}

void SimModem::DtrChanged(bool on) {
  if (on == dtr_) return;
  dtr_ = on;
  if (dtr_event_) clock_.Cancel(dtr_event_);
  dtr_event_ = 0;
  if (on || !powered_) return;
  std::weak_ptr<bool> alive = alive_;
  dtr_event_ = clock_.ScheduleIn(profile_.s[25] / 100.0, [this, alive] {
    if (auto a = alive.lock(); !a || !*a) return;
    dtr_event_ = 0;
    if (dtr_ || !powered_) return;
    switch (profile_.dtr_mode) {
      case 1:
        if (state_ == State::kOnline) {
          state_ = State::kOnlineCommand;
          Reply("OK");
        }
        break;
      case 2:
        if (state_ != State::kIdle) {
          EndCall();
          Reply("OK");
        }
        break;
      case 3:
        EndCall();
        Reset();
        break;
      default:
        break;
    }
  });
}

// --- bytes to the door ---

void SimModem::Reply(const std::string& text) {
  if (text.empty() || profile_.quiet) return;
  if (profile_.verbal) {
    const std::string crlf{static_cast<char>(profile_.s[3]), static_cast<char>(profile_.s[4])};
    ToDte(crlf + text + crlf);
  } else {
    const std::string code = NumericCode(text);
    if (!code.empty()) ToDte(code + static_cast<char>(profile_.s[3]));
  }
}

void SimModem::Info(const std::string& text) {
  const std::string crlf{static_cast<char>(profile_.s[3]), static_cast<char>(profile_.s[4])};
  ToDte(profile_.verbal ? crlf + text + crlf : text + crlf);
}

void SimModem::ToDte(std::string_view bytes) {
  to_dte_.append(bytes);
  Pump();
}

// Hands bytes to the port one at a time, so that an XOFF the port sends back when its buffer
// fills stops the rest until XON.
void SimModem::Pump() {
  if (pumping_) return;
  pumping_ = true;
  std::size_t sent = 0;
  while (sent < to_dte_.size() && !(profile_.xon_xoff && dte_paused_)) {
    port_.Deliver(std::string_view(&to_dte_[sent], 1));
    ++sent;
  }
  to_dte_.erase(0, sent);
  pumping_ = false;
}

}  // namespace cs::sim
