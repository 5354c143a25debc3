/*
 * Joins the simulated Hayes modem to a simulated caller who has a modem of his own, on a virtual
 * clock that follows real time. The constructor wires callbacks both ways: what the BBS modem puts
 * on the line reaches the caller's modem, then the caller's screen and any attached
 * pseudo-terminal, and what the caller types goes back the same way. The door's serial bytes enter
 * through FromDte and leave through TakeToDte; each Advance and FromDte logs new modem commands,
 * dials and hang-ups and rewrites the caller's screen file. Scripted steps go to the caller as far
 * as the noted text allows.
 */
#include "tools/modemsim/modem_line.h"

#include <cstdio>
#include <filesystem>

#include "tools/modemsim/telnet_com_port.h"

namespace cs::modemsim {

ModemLine::ModemLine(const ModemScenario& scenario, EventLog& log)
    : scenario_(scenario),
      log_(log),
      clock_(Date{1990, 12, 10}, 0),
      port_(clock_),
      modem_(clock_, port_),
      caller_modem_(clock_),
      caller_(clock_) {
  // A server may run for days; its virtual clock runs with the real one.
  clock_.SetRunawayLimit(1e15);
  // The cable's end at the modem only carries bytes: flow control is the door's own driver's.
  port_.Open(PortSettings{.speed = 0});
  // The caller's terminal, his modem, the telephone line and the BBS's modem, in a row.
  modem_.ConnectPeer([this](std::string_view bytes) { caller_modem_.FromLine(bytes); });
  modem_.ConnectFarEnd({[this] { caller_modem_.Ring(); }, [this] { caller_modem_.LineDropped(); },
                        [this](const std::string& text) { caller_modem_.Connected(text); }});
  caller_modem_.to_line = [this](std::string_view bytes) { modem_.FromPeer(bytes); };
  caller_modem_.to_terminal = [this](std::string_view bytes) {
    caller_.Receive(bytes);
    if (terminal_) terminal_->Write(std::string(bytes));
  };
  caller_modem_.hung_up = [this] {
    caller_hung_up_ = true;
    modem_.PeerHangsUp();
  };
  caller_modem_.answered = [this] { modem_.FarEndAnswers(scenario_.answer_connect); };
  caller_modem_.SetConnectText(scenario_.answer_connect);
  caller_.to_line = [this](std::string_view bytes) { caller_modem_.FromTerminal(bytes); };
  caller_.hang_up = [this] { caller_modem_.HangUp(); };
  caller_.SetTypingInterval(scenario_.typing_interval);
  for (const auto& d : scenario_.dials) modem_.ScriptDial(d);
  // Passed before the online call begins, up to the first step that needs text not noted yet.
  PassSteps();
  if (!scenario_.connect.empty()) {
    modem_.BeginOnline(scenario_.connect);
    caller_modem_.BeginOnline(scenario_.connect);
  }
}

namespace {

constexpr const char* kNoted = "{noted}";

}  // namespace

void ModemLine::PassSteps() {
  for (; steps_passed_ < scenario_.steps.size(); ++steps_passed_) {
    CallerStep s = scenario_.steps[steps_passed_];
    // Every {noted} is replaced; with nothing noted yet it returns with steps_passed_ unchanged,
    // so this step and all after it wait until TakeNote calls again.
    for (auto at = s.typed.find(kNoted); at != std::string::npos; at = s.typed.find(kNoted)) {
      if (noted_.empty()) return;
      s.typed.replace(at, std::string(kNoted).size(), noted_);
    }
    if (s.hang_up)
      caller_.HangUpWhen(s.shown, scenario_.answer_delay);
    else
      caller_.When(s.shown, s.typed, scenario_.answer_delay);
  }
}

void ModemLine::TakeNote() {
  if (scenario_.note_after.empty() || !noted_.empty()) return;
  // Searches only when the received count changed since the last look.
  if (caller_.Received().size() == note_scanned_) return;  // nothing new arrived
  note_scanned_ = caller_.Received().size();
  const std::string& seen = caller_.ReceivedText();
  const auto at = seen.find(scenario_.note_after);
  if (at == std::string::npos) return;
  const std::size_t from = at + scenario_.note_after.size();
  // Waits until all note_length characters after the marker have arrived: a marker ending at 40
  // with a length of 6 needs 46 characters shown.
  if (seen.size() < from + scenario_.note_length) return;
  noted_ = seen.substr(from, scenario_.note_length);
  log_.Line("caller notes \"" + noted_ + "\"");
  // The steps held back for the note go to the caller now.
  PassSteps();
}

ModemLine::~ModemLine() {
  // Every wired callback is cleared before the members are destroyed, so none is left pointing
  // into this object.
  caller_.to_line = nullptr;
  caller_.hang_up = nullptr;
  caller_modem_.to_line = nullptr;
  caller_modem_.to_terminal = nullptr;
  caller_modem_.hung_up = nullptr;
  caller_modem_.answered = nullptr;
  modem_.ConnectPeer(nullptr);
  modem_.ConnectFarEnd({});
}

void ModemLine::Connected(double now) {
  Advance(now);
  // Only the first connection arms drop_after; a door that reconnects does not start another
  // hang-up.
  if (first_connection_ && scenario_.drop_after >= 0) caller_.HangUp(scenario_.drop_after);
  first_connection_ = false;
}

void ModemLine::Advance(double now) {
  // The clock only moves forward; a now not past it leaves it as it is.
  if (now > clock_.Now()) clock_.AdvanceTo(now);
  if (terminal_) {
    if (const std::string typed = terminal_->Read(); !typed.empty())
      caller_modem_.FromTerminal(typed);
    // An empty write lets the terminal take what was queued while no program had it open.
    terminal_->Write({});
  }
  Report();
}

void ModemLine::FromDte(std::string_view bytes) {
  for (char c : bytes) port_.SendChar(c);
  Report();
}

std::string ModemLine::TakeToDte() {
  std::string out;
  for (int c = port_.ReadChar(); c >= 0; c = port_.ReadChar()) out += static_cast<char>(c);
  return out;
}

std::uint8_t ModemLine::ModemLines() {
  // DSR is always on; CTS and CD follow the modem.
  std::uint8_t lines = telnet::kMsDsr;
  if (modem_.Cts()) lines |= telnet::kMsCts;
  if (modem_.Dcd()) lines |= telnet::kMsCd;
  return lines;
}

// What the modem was told and what the caller did, for the event log.
void ModemLine::Report() {
  TakeNote();
  const auto& commands = modem_.Commands();
  // The logged counts make each command and each dial go to the log once.
  for (; commands_logged_ < commands.size(); ++commands_logged_)
    log_.Line("modem " + commands[commands_logged_]);
  const auto& dials = modem_.Dials();
  for (; dials_logged_ < dials.size(); ++dials_logged_) log_.Line("dial " + dials[dials_logged_]);
  if (caller_hung_up_) {
    caller_hung_up_ = false;
    log_.Line("caller hangs up");
  }
  WriteCallerScreen();
}

void ModemLine::WriteCallerScreen() {
  if (scenario_.caller_screen_path.empty()) return;
  std::string text = caller_.Text();
  // Unchanged text is not rewritten.
  if (text == screen_written_) return;
  // Written whole under a temporary name and renamed, so a reader never sees half of it.
  const std::string tmp = scenario_.caller_screen_path + ".tmp";
  if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::error_code ec;
    std::filesystem::rename(tmp, scenario_.caller_screen_path, ec);
    // screen_written_ changes only after a successful rename, so a failed write is tried again on
    // the next Report.
    if (!ec) screen_written_ = std::move(text);
  }
}

}  // namespace cs::modemsim
