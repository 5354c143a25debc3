/*
 * Builds and runs the rig behind the road tests. RoadRig queues caller steps, local key steps and
 * per-tick actions, then RunSession lays out the BBS files, builds the simulated world, starts the
 * modem online and runs the door until it ends. The modem's output goes to the caller, and the
 * caller's typing and hang-up go back into the modem. Steps that type the session password wait
 * until Received finds it in the caller's text. Afterwards LogLines, Events, Seen and
 * SentAfterCarrierLoss read back the log and the line traffic.
 */
#include "tests/scenario/scenario.h"

#include <sstream>

#include "door/bbsfiles/exit_info.h"
#include "door/session/session.h"
#include "tests/support/prompts.h"

namespace cs::testing {

namespace {

// The search resumes after the inserted text, so a replacement containing `what` is not replaced
// again.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

Settings RoadSettings() {
  Settings s = BoardSettings();
  s[Setting::SysopName] = "Sam Sysop";
  s[Setting::UsersBbsPath] = "users.bbs";
  s[Setting::PhoneNumCtlPath] = "phonenum.ctl";
  s[Setting::WelcomeFile] = "cswelcum";
  return s;
}

// Little-endian: 0x1234 writes 0x34 at offset and 0x12 at offset + 1.
void PatchU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

RoadRig::World::World(Date date, double time)
    : sim(date, time), modem(sim.clock, sim.serial), caller(sim.clock) {
  // No road takes more than a few simulated hours; a loop that never ends fails instead.
  sim.clock.SetRunawayLimit(6 * 3600.0);
  // The clock gets a count that grows with every command the modem takes and everything it sends
  // to the peer.
  clock.line_activity = [this] { return modem.Commands().size() + modem.SentToPeer().size(); };
}

RoadRig::RoadRig() = default;
RoadRig::~RoadRig() = default;

// Built on first use, so date and time_of_day are fixed by the first call, including calls that
// tests make before RunSession. Every byte reaching the caller also goes through Received to look
// for the session password.
RoadRig::World& RoadRig::world() {
  if (!world_) {
    world_ = std::make_unique<World>(date, time_of_day);
    world_->door = std::make_unique<Door>(world_->machine, folder.path());
    World& w = *world_;
    w.modem.ConnectPeer([this](std::string_view bytes) {
      world_->caller.Receive(bytes);
      Received();
    });
    w.caller.to_line = [this](std::string_view bytes) { world_->modem.FromPeer(bytes); };
    w.caller.hang_up = [this] { world_->modem.PeerHangsUp(); };
  }
  return *world_;
}

// Steps are only queued here; PushCallerSteps hands them to the caller in order.
void RoadRig::Say(std::string shown, std::string typed) {
  steps_.push_back(Step{std::move(shown), std::move(typed), false});
}

void RoadRig::HangUpWhen(std::string shown, double delay) {
  steps_.push_back(Step{std::move(shown), {}, true, delay});
}

void RoadRig::Local(std::string shown, int key) { local_steps_.push_back({std::move(shown), key}); }

void RoadRig::Whenever(std::function<bool()> action) { tick_actions_.push_back(std::move(action)); }

// `screen` is written through a reference during the run, so it must outlive RunSession.
void RoadRig::SnapshotAtDial(std::size_t n, std::string& screen) {
  Whenever([this, n, &screen] {
    if (world().modem.Dials().size() < n) return false;
    screen = world().sim.screen.Text();
    return true;
  });
}

// An action that returns true is erased and never runs again; one that returns false is retried
// every kTick.
void RoadRig::Tick() {
  for (auto it = tick_actions_.begin(); it != tick_actions_.end();)
    it = (*it)() ? tick_actions_.erase(it) : it + 1;
  world().sim.clock.ScheduleIn(sim::SimClock::kTick, [this] { Tick(); });
}

void RoadRig::Dials(std::vector<sim::DialOutcome> outcomes) {
  for (auto& o : outcomes) modem().ScriptDial(std::move(o));
}

void RoadRig::AnswerUpToSimulation() {
  Say(prompt::kContinue, "\r");
  // Only an eight-character data number adds the area-code question and its press-enter step.
  if (caller_record.data.size() == 8) {
    Say(prompt::kAreaCode, "\r");
    Say(prompt::kPressEnter, "\r");
  }
  Say(prompt::kCheckCompleted, "");
  Say(prompt::kEnterToContinue, "\r");
  Say(prompt::kEnterToContinue, "\r");
}

void RoadRig::AnswerBriefing(const std::string& could_be) {
  AnswerUpToSimulation();
  Say(prompt::kSimulation, "n");
  // The which-number question is answered only when the data and voice numbers differ.
  if (caller_record.data != caller_record.voice) Say(prompt::kWhichNumber, "1");
  Say(prompt::kCouldBeToll, could_be);
  Say(prompt::kPressEnter, "\r");
  Say(std::string(prompt::kLastChance) + ", A to abort (CR, a):", "\r");
}

void RoadRig::AnswerPasswords() {
  Say(prompt::kSessionPassword, "{pw}\r");
  Say(prompt::kLogonPassword, "secret\r");
}

void RoadRig::LayOut() {
  const CallerRecord& c = caller_record;
  folder.Write("CS.CFG", CfgBytes(settings));
  folder.Write("DORINFO1.DEF", "The Test Board\r\nSam\r\nSysop\r\nCOM2\r\n" + c.baud +
                                   " BAUD,N,8,1\r\n 0\r\n" + c.name_first + "\r\n" + c.name_last +
                                   "\r\nSpringfield, MO\r\n" + std::to_string(c.graphics) + "\r\n" +
                                   c.security + "\r\n45\r\n");
  // A long form of the file, as RA writes it: the door must keep every byte past its record.
  std::string exit_info = ExitInfoBytes(1493);
  PatchText(exit_info, ExitInfoRecord::kLogonPassword, c.password, 15);
  PatchText(exit_info, ExitInfoRecord::kDataPhone, c.data, 12);
  PatchText(exit_info, ExitInfoRecord::kVoicePhone, c.voice, 12);
  for (int i = 0; i < 4; ++i) exit_info[ExitInfoRecord::kFlags + i] = static_cast<char>(c.flags[i]);
  PatchU16(exit_info, ExitInfoRecord::kSecurityLevel, 10);
  PatchU16(exit_info, ExitInfoRecord::kScreenLength, static_cast<std::uint16_t>(c.screen_length));
  folder.Write("EXITINFO.BBS", exit_info);
  // Kept so tests can check that the record was left untouched.
  original_exit_info = exit_info;
  folder.Write("USERS.BBS",
               UserRecord(c.name_first + " " + c.name_last, c.data, c.voice) + users_bbs);
}

// pushed_ marks the first unpushed step. A step containing {pw} stops the loop while the password
// is unknown, so later steps also wait and the order stays intact; Received resumes the push.
void RoadRig::PushCallerSteps() {
  for (; pushed_ < steps_.size(); ++pushed_) {
    Step s = steps_[pushed_];
    if (s.typed.find("{pw}") != std::string::npos) {
      if (session_password_.empty()) return;
      s.typed = Replace(s.typed, "{pw}", session_password_);
    }
    if (s.hang_up)
      caller().HangUpWhen(s.shown, s.delay);
    else
      caller().When(s.shown, s.typed);
  }
}

// Once the password is known, scanning stops.
void RoadRig::Received() {
  if (!session_password_.empty()) return;
  const std::string& seen = world_->caller.ReceivedText();
  const std::string intro = prompt::kSessionPasswordShown;
  // Only the text that arrived since the last look can complete the password line.
  const std::size_t from =
      password_scan_from_ > intro.size() + 8 ? password_scan_from_ - intro.size() - 8 : 0;
  const auto at = seen.find(intro, from);
  // An intro with fewer than 8 characters after it is not complete yet; the next receipt looks
  // again.
  if (at == std::string::npos || seen.size() < at + intro.size() + 8) {
    password_scan_from_ = seen.size();
    return;
  }
  session_password_ = seen.substr(at + intro.size(), 8);
  PushCallerSteps();
}

void RoadRig::WatchLocal() {
  World& w = world();
  // A step fires once its text stands on the cursor's row and the door has taken the previous
  // key and drawn something since, so that one showing of a prompt takes one key even when the
  // next prompt has the same text.
  if (local_next_ < local_steps_.size() && w.sim.keyboard.Empty() &&
      w.sim.screen.Version() != w.keyboard.version_at_take) {
    const std::string row = w.sim.screen.RowText(w.sim.screen.CursorRow());
    if (row.find(local_steps_[local_next_].shown) != std::string::npos) {
      w.sim.keyboard.Press(local_steps_[local_next_].key);
      w.keyboard.version_at_take = w.sim.screen.Version();
      ++local_next_;
    }
  }
  // Reschedules on every tick, even after all steps have fired.
  w.sim.clock.ScheduleIn(sim::SimClock::kTick, [this] { WatchLocal(); });
}

void RoadRig::RunSession() {
  LayOut();
  World& w = world();
  // A baud of "0" leaves the modem offline with no caller connected.
  if (caller_record.baud != "0") w.modem.BeginOnline("CONNECT " + caller_record.baud);
  PushCallerSteps();
  if (!local_steps_.empty()) WatchLocal();
  if (!tick_actions_.empty()) Tick();
  RunDoor(*w.door);
  // The clock stops at the 6-hour runaway limit set in World, so a door that never ends fails here
  // instead of hanging.
  if (w.sim.clock.RanAway()) ADD_FAILURE() << "the session never ended";
}

std::vector<std::string> RoadRig::LogLines() const {
  std::vector<std::string> lines;
  const std::string log = folder.Read("cs.log");
  // Splits on CRLF; a trailing CRLF ends the loop at the end of the log, so no empty last line is
  // added.
  for (std::size_t at = 0; at < log.size();) {
    auto end = log.find("\r\n", at);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> RoadRig::Events() const {
  std::vector<std::string> out;
  // Event lines are the ones that begin with two spaces.
  for (const auto& line : LogLines())
    if (line.rfind("  ", 0) == 0) out.push_back(line);
  return out;
}

std::string RoadRig::Seen() const { return world_ ? world_->caller.ReceivedText() : std::string(); }

int RoadRig::TimesSeen(const std::string& text) const { return TimesSeenIn(Seen(), text); }

std::string RoadRig::SentAfterCarrierLoss() const {
  if (!world_) return {};
  const std::string& sent = world_->serial.after_loss;
  std::string rest;
  // Drops each "+++" and each complete AT command up to and including its CR. An AT with no CR
  // after it, and any other byte, stays in the result, which tests expect to be empty.
  for (std::size_t at = 0; at < sent.size();) {
    if (sent.compare(at, 3, "+++") == 0) {
      at += 3;
    } else if (sent.compare(at, 2, "AT") == 0 && sent.find('\r', at) != std::string::npos) {
      at = sent.find('\r', at) + 1;
    } else {
      rest += sent[at++];
    }
  }
  return rest;
}

}  // namespace cs::testing
