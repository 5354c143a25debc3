#include "explore/session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "config/settings.h"
#include "door/base/working_settings.h"
#include "door/session/session.h"
#include "explore/random.h"
#include "platform/ascii_text.h"
#include "platform/file_faults.h"
#include "platform/keyboard.h"
#include "platform/sim/sim_caller.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_modem.h"
#include "tests/support/bbs_folder.h"

namespace cs::explore {

namespace fs = std::filesystem;

namespace {

// The machine stopping in the middle of a save (thrown from the disk's fault seam).
struct MachineStopped {};

// The door's serial port, watched: it notes when the door has seen the carrier lost (a
// carrier test that said so, or a character refused for it) and keeps what the door sends
// from then until a carrier is back.
class WatchedPort : public SerialPort {
 public:
  WatchedPort(sim::SimSerialPort& port, sim::SimModem& modem) : port_(port), modem_(modem) {}

  bool Open(const PortSettings& s) override { return port_.Open(s); }
  void Close() override { port_.Close(); }
  bool IsOpen() const override { return port_.IsOpen(); }
  std::string LastError() const override { return port_.LastError(); }
  bool DtrTrusted() const override { return port_.DtrTrusted(); }
  void DiscardInput() override { port_.DiscardInput(); }
  int Available() override { return port_.Available(); }
  int ReadChar() override { return port_.ReadChar(); }
  bool SendChar(char c) override {
    if (seen_lost_ && modem_.Carrier()) seen_lost_ = false;
    const bool sent = port_.SendChar(c);
    if (!sent)
      Lost();
    else if (seen_lost_)
      after_loss_.back() += c;
    return sent;
  }
  bool CarrierLost() override {
    const bool lost = port_.CarrierLost();
    if (lost) Lost();
    return lost;
  }
  void SetDtr(bool on) override { port_.SetDtr(on); }
  void SetCarrierWatch(CarrierWatchMode mode) override { port_.SetCarrierWatch(mode); }

  std::vector<std::string> after_loss_;

 private:
  void Lost() {
    if (seen_lost_) return;
    seen_lost_ = true;
    after_loss_.emplace_back();
  }
  sim::SimSerialPort& port_;
  sim::SimModem& modem_;
  bool seen_lost_ = false;
};

// A question the caller knows, the right answer and a wrong one. "{pw}" and "{logon}" stand
// for the session password shown earlier and the BBS password.
struct Question {
  const char* shown;
  const char* right;
  const char* wrong;
};
constexpr Question kQuestions[] = {
    {"Do you wish to continue? (Y/n):", "y", "n"},
    {"Do you want to continue? (Y/n)", "\r", "n"},
    {"Press ENTER to continue. (CR)", "\r", "x"},
    {"What is your areacode?", "\r", "12\r"},
    {"What is your dialing prefix?", "555\r", "5\r"},
    {"And what are the last four numbers?", "1234\r", "\r"},
    {"simulation of the ATA command (Y,n):", "n", "y"},
    {"Press enter to begin simulation, A to abort (CR,a):", "\r", "a"},
    {"Which of these numbers shall I call? (1 or 2):", "1", "2"},
    {"COULD this be a toll or long distance call?", "\r", "y"},
    {"Is this a toll call? (N/y):", "\r", "y"},
    {"Press ENTER to disconnect & verify", "\r", "a"},
    {"Enter your SESSION password:", "{pw}\r", "WRONG1\r"},
    {"Enter your BBS log-on password:", "{logon}\r", "nope\r"},
    {"Wrong answer. Try again. (Press ENTER)", "\r", "x"},
    {"Press ENTER when you are ready.", "\r", "x"},
    {"<WAITING> Please press enter", "\r", "x"},
    {"Press enter for the next step.", "\r", "x"},
    {"Press enter to continue.", "\r", "x"},
};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::uint64_t Fnv(std::uint64_t h, const std::string& bytes) {
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return (h ^ 0xFF) * 0x100000001B3ull;
}

void Write(const fs::path& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::string Read(const fs::path& path, bool& present) {
  present = false;
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    present = true;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

Settings PlanSettings(const Plan& p) {
  Settings s = testing::BoardSettings();
  s[Setting::SysopName] = "Sam Sysop";
  s[Setting::UsersBbsPath] = "users.bbs";
  s[Setting::PhoneNumCtlPath] = "phonenum.ctl";
  s[Setting::WelcomeFile] = "cswelcum";
  for (const auto& [name, value] : p.settings)
    for (const auto& info : SettingsTable())
      if (info.name == name) s[info.id] = value;
  return s;
}

const char* const kFolderFiles[] = {"CS.CFG",       "DORINFO1.DEF", "EXITINFO.BBS",
                                    "USERS.BBS",    "PHONENUM.CTL", "CSPHONE.CTL",
                                    "CSWELCUM.ASC", "CSWELCUM.ANS", "cs.log"};

// DORINFO1.DEF, damaged as the plan says (`r` draws the noise).
void WriteDropFile(const Plan& p, const fs::path& dir, SplitMix64& r) {
  std::string drop = "The Test Board\r\nSam\r\nSysop\r\nCOM2\r\n" + p.baud +
                     " BAUD,N,8,1\r\n 0\r\nJOHN\r\nCALLER\r\nSpringfield, MO\r\n" +
                     std::to_string(p.ansi) + "\r\n" + p.security + "\r\n" + p.minutes + "\r\n";
  if (p.drop_damage == "short") drop = drop.substr(0, drop.size() / 2);
  if (p.drop_damage == "blank") drop.clear();
  if (p.drop_damage == "noise")
    for (int i = 0; i < 8; ++i)
      drop[static_cast<std::size_t>(r.Below(static_cast<int>(drop.size())))] =
          static_cast<char>(r.Below(256));
  if (p.drop_damage != "missing") Write(dir / "DORINFO1.DEF", drop);
}

// The caller's fields of a whole EXITINFO.BBS record: password, phone numbers, flags,
// security level and screen length.
void FillCallerFields(const Plan& p, std::string& exit_info) {
  testing::PatchText(exit_info, ExitInfoRecord::kLogonPassword, p.password, 15);
  testing::PatchText(exit_info, ExitInfoRecord::kDataPhone, p.data.substr(0, 12), 12);
  testing::PatchText(exit_info, ExitInfoRecord::kVoicePhone, p.voice.substr(0, 12), 12);
  const std::uint8_t flags[4] = {0x00, 0x81, 0xFF, 0x10};
  for (int i = 0; i < 4; ++i)
    exit_info[ExitInfoRecord::kFlags + static_cast<std::size_t>(i)] = static_cast<char>(flags[i]);
  exit_info[ExitInfoRecord::kSecurityLevel] = 10;
  exit_info[ExitInfoRecord::kSecurityLevel + 1] = 0;
  exit_info[ExitInfoRecord::kScreenLength] = static_cast<char>(p.screen_length & 0xFF);
  exit_info[ExitInfoRecord::kScreenLength + 1] = static_cast<char>(p.screen_length >> 8);
}

// EXITINFO.BBS of the plan's length (none when negative), scrambled as the plan says.
void WriteExitInfo(const Plan& p, const fs::path& dir, SplitMix64& r) {
  if (p.exit_length < 0) return;
  const std::size_t size = static_cast<std::size_t>(p.exit_length);
  std::string exit_info(size, '\0');
  for (std::size_t i = 0; i < size; ++i) exit_info[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  if (size >= ExitInfoRecord::kSize) FillCallerFields(p, exit_info);
  if (p.exit_damage && size > 0)
    for (int i = 0; i < 24; ++i)
      exit_info[static_cast<std::size_t>(r.Below(static_cast<int>(size)))] =
          static_cast<char>(r.Below(256));
  Write(dir / "EXITINFO.BBS", exit_info);
}

// USERS.BBS: the caller, then the plan's other users (none when negative: no file).
void WriteUsers(const Plan& p, const fs::path& dir) {
  if (p.users < 0) return;
  std::string users =
      testing::UserRecord("JOHN CALLER", p.data.substr(0, 12), p.voice.substr(0, 12));
  for (int i = 0; i < p.users; ++i) {
    const bool dupe = i < p.dupes;
    users += testing::UserRecord("USER " + std::to_string(i),
                                 dupe ? p.data.substr(0, 12) : "555-" + std::to_string(1000 + i),
                                 dupe && i % 2 ? p.voice.substr(0, 12) : "636-555-0000");
  }
  Write(dir / "USERS.BBS", users);
}

std::string CrLfLines(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& l : list) out += l + "\r\n";
  return out;
}

void WriteWelcome(int welcome, const fs::path& dir) {
  if (welcome == 1) Write(dir / "CSWELCUM.ASC", "Welcome to the Test Board!\r\n\r\n");
  if (welcome != 2) return;
  std::string ans;
  for (int i = 0; i < 60; ++i)
    ans += "\x1b[1;3" + std::to_string(i % 8) + "mLine " + std::to_string(i) +
           " of a long welcome, with colours\x1b[0m\r\n";
  Write(dir / "CSWELCUM.ANS", ans);
}

// The board's folder as the plan describes it.
void LayOut(const Plan& p, const fs::path& dir) {
  SplitMix64 r(p.seed ^ 0xF11E5ull);
  Write(dir / "CS.CFG", testing::CfgBytes(PlanSettings(p)));
  WriteDropFile(p, dir, r);
  WriteExitInfo(p, dir, r);
  WriteUsers(p, dir);
  if (p.phonenum) Write(dir / "PHONENUM.CTL", CrLfLines(p.phonenum_lines));
  if (p.csphone) Write(dir / "CSPHONE.CTL", CrLfLines(p.csphone_lines));
  WriteWelcome(p.welcome, dir);
  if (p.log_exists) Write(dir / "cs.log", "10:00:00 12-09-1990 CS SESSION ENDS.\r\n \r\n \r\n");
}

// The longest a session may last, from the settings, the drop file and the plan's events.
double Bound(const Plan& p) {
  const Settings s = PlanSettings(p);
  const double minutes = std::clamp<double>(TextToNumber(p.minutes), 0, 1000);
  const double attempts = std::max<double>(TextToNumber(s[Setting::AttemptFailures]), 1);
  const double settling = std::clamp<double>(TextToNumber(s[Setting::SettlingTime]), 0, 32767);
  double extra = 0;
  for (const auto& k : p.keys) {
    if (k.kind == "alta") extra += 60;
    if (k.kind == "altc") extra += std::atof(k.arg.c_str()) + 60;
  }
  // A counted attempt may follow at most two collisions (RING, NO DIALTONE, an OK to the
  // dial); each dial, with its pauses and a hang-up, takes well under 200 seconds.
  const double dialing = (3 * attempts + 3) * 200;
  return 600 + minutes * 60 + 360 + extra + dialing + settling;
}

// The caller at the far end: reads his screen when the door pauses and answers the question
// on it as the plan says.
class Caller {
 public:
  Caller(const Plan& plan, sim::SimClock& clock, sim::SimCaller& terminal, bool trace)
      : plan_(plan), clock_(clock), terminal_(terminal), trace_(trace) {}

  void Received() {
    if (look_pending_) return;
    look_pending_ = true;
    clock_.ScheduleIn(0.4, [this] { Look(); });
  }

 private:
  void Look() {
    look_pending_ = false;
    const std::string& text = terminal_.ReceivedText();
    if (password_.empty()) NotePassword(text);
    // The question asked last in what arrived since the caller last looked.
    const std::string_view fresh = std::string_view(text).substr(std::min(consumed_, text.size()));
    const Question* asked = LastQuestion(fresh);
    if (!asked) return;
    consumed_ = text.size();
    const std::size_t n = questions_++;
    const char how = n < plan_.answers.size() ? plan_.answers[n] : 'R';
    std::string typed = Answer(*asked, how, n, fresh);
    typed = Replace(Replace(typed, "{pw}", password_), "{logon}", plan_.password);
    if (trace_)
      std::fprintf(stderr, "%9.1f caller: %c to \"%s\"\n", clock_.Now(), how, asked->shown);
    if (!typed.empty()) terminal_.Type(typed, how == 'T' ? 0 : 0.5);
  }

  // The session password, once the door has shown it.
  void NotePassword(const std::string& text) {
    const std::string intro = "Your SESSION password is  ";
    const std::size_t from = consumed_ > intro.size() + 8 ? consumed_ - intro.size() - 8 : 0;
    const auto at = text.find(intro, from);
    if (at != std::string::npos && text.size() >= at + intro.size() + 8)
      password_ = text.substr(at + intro.size(), 8);
  }

  // The question found last in `fresh` (the table's first of those found there, when two
  // are found at one place); null when there is none.
  static const Question* LastQuestion(std::string_view fresh) {
    const Question* asked = nullptr;
    std::size_t asked_at = 0;
    for (const Question& q : kQuestions) {
      const auto found = fresh.rfind(q.shown);
      if (found == std::string_view::npos) continue;
      if (!asked || found > asked_at) {
        asked = &q;
        asked_at = found;
      }
    }
    return asked;
  }

  // What the caller types to the `n`th question he meets, answering it the plan's way `how`
  // (hanging up is done here and types nothing).
  std::string Answer(const Question& asked, char how, std::size_t n, std::string_view fresh) {
    switch (how) {
      case 'W':
        return asked.wrong;
      case 'G': {
        std::string typed;
        SplitMix64 r(plan_.seed * 31 + n);
        for (int i = r.Between(1, 12); i > 0; --i) typed += static_cast<char>(r.Below(256));
        return typed;
      }
      case 'L':
        return std::string(300, 'A') + "\r";
      case 'S':
        return "";
      case 'H':
        terminal_.HangUp(1.0);
        return "";
      default:
        return RightAnswer(asked, how, fresh);
    }
  }

  // The right answer; typing ahead ('T') adds a line the door did not ask for.
  static std::string RightAnswer(const Question& asked, char how, std::string_view fresh) {
    std::string typed = asked.right;
    // With no usable AreaCode setting the area code field starts empty, and ENTER alone
    // would only bring the question back: the caller types his area code instead.
    if (asked.shown == std::string_view("What is your areacode?") &&
        fresh.find("What is your areacode? (   )") != std::string_view::npos)
      typed = "314\r";
    if (how == 'T') typed += "xy\r";
    return typed;
  }

  const Plan& plan_;
  sim::SimClock& clock_;
  sim::SimCaller& terminal_;
  bool trace_;
  bool look_pending_ = false;
  std::size_t consumed_ = 0;
  std::size_t questions_ = 0;
  std::string password_;
};

sim::DialOutcome DialFrom(const std::string& token) {
  if (token == "silent") return sim::DialOutcome::Silence();
  if (token == "ringing") return sim::DialOutcome::EndlessRinging();
  const auto at = token.rfind('@');
  const std::string text = token.substr(0, at);
  const double when = at == std::string::npos ? 5 : std::atof(token.c_str() + at + 1);
  if (text.rfind("CONNECT", 0) == 0) return sim::DialOutcome::Connect(text, when);
  return sim::DialOutcome::Result(text, when);
}

struct World {
  World(const Plan& p, const fs::path& dir, bool trace)
      : sim(Date{1990, 12, 10 + std::clamp(p.day, 0, 6)}, p.start),
        modem(sim.clock, sim.serial),
        terminal(sim.clock),
        port(sim.serial, modem),
        machine{sim.clock, sim.keyboard, sim.screen, port, &sim.shell},
        door(machine, dir),
        caller(p, sim.clock, terminal, trace) {
    modem.ConnectPeer([this](std::string_view bytes) {
      terminal.Receive(bytes);
      caller.Received();
    });
    terminal.to_line = [this](std::string_view bytes) { modem.FromPeer(bytes); };
    terminal.hang_up = [this] { modem.PeerHangsUp(); };
  }
  sim::SimMachine sim;
  sim::SimModem modem;
  sim::SimCaller terminal;
  WatchedPort port;
  Machine machine;
  Door door;
  Caller caller;
};

// Noise faster than the door's polls, until `until`.
void Storm(World& w, double until) {
  if (w.sim.clock.Now() > until) return;
  w.modem.Noise(std::string(1, static_cast<char>(0xB0 + static_cast<int>(w.sim.clock.Now()) % 16)));
  w.sim.clock.ScheduleIn(0.04, [&w, until] { Storm(w, until); });
}

// What a modem event of the plan does when its moment comes.
void ModemEvent(World& w, const TimedEvent& e, bool trace) {
  const double value = std::atof(e.arg.c_str());
  if (trace) std::fprintf(stderr, "%9.1f modem: %s\n", w.sim.clock.Now(), e.kind.c_str());
  if (e.kind == "noise") w.modem.Noise(e.arg);
  if (e.kind == "blip") w.modem.CarrierBlip(value);
  if (e.kind == "ring") w.modem.IncomingCall(static_cast<int>(value));
  if (e.kind == "storm") Storm(w, value < 0 ? 1e9 : w.sim.clock.Now() + value);
  if (e.kind == "power") {
    w.modem.SetPowered(false);
    if (value >= 0) w.sim.clock.ScheduleIn(value, [&w] { w.modem.SetPowered(true); });
  }
}

// Keys pressed at moments of the session.
using TimedKeys = std::vector<std::pair<double, Key>>;

// The sysop's events that are one key.
constexpr std::pair<std::string_view, Key> kSingleKeys[] = {
    {"alth", kAltH}, {"alta", kAltA}, {"alts", kAltS}, {"esc", kEscKey}};

// The keys a sysop's event presses from the moment `at`: Alt-C opens the chat, types a few
// letters and closes it with ESC after the plan's seconds; Alt-X answers its question.
void AddSysopKeys(const TimedEvent& k, double at, TimedKeys& keys) {
  if (k.kind == "altc") {
    keys.push_back({at, kAltC});
    for (int i = 0; i < 3; ++i) keys.push_back({at + 1 + i * 0.2, Key{'h' + i, 0}});
    keys.push_back({at + std::max(2.0, std::atof(k.arg.c_str())), kEscKey});
    return;
  }
  if (k.kind == "altx") {
    keys.push_back({at, kAltX});
    keys.push_back({at + 1, Key{k.arg.empty() ? 'y' : k.arg[0], 0}});
    return;
  }
  for (const auto& [kind, key] : kSingleKeys)
    if (k.kind == kind) keys.push_back({at, key});
}

void PressSysopKeys(const Plan& p, World& w, double start) {
  TimedKeys keys;
  for (const auto& k : p.keys) AddSysopKeys(k, start + k.at, keys);
  // The keyboard hands keys out in the order typed: sort them by time first.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [at, key] : keys) w.sim.keyboard.Press(key, at);
}

void Schedule(const Plan& p, World& w, bool trace) {
  sim::SimClock& clock = w.sim.clock;
  const double start = clock.Now();
  for (const auto& d : p.dials) w.modem.ScriptDial(DialFrom(d));
  if (p.hang_up_at >= 0) clock.ScheduleAt(start + p.hang_up_at, [&w] { w.modem.PeerHangsUp(); });
  for (const auto& e : p.typing)
    clock.ScheduleAt(start + e.at, [&w, e] { w.terminal.Type(e.arg); });
  for (const auto& e : p.modem_events)
    clock.ScheduleAt(start + e.at, [&w, e, trace] { ModemEvent(w, e, trace); });
  PressSysopKeys(p, w, start);
}

// `dir` made if need be and emptied.
void EmptyFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

// The disk's faults for the plan's save of EXITINFO.BBS; notes in `out` a stop before the
// rename (and what it left) and a save that reached its rename unhindered.
SaveFault PlanSaveFault(const Plan& p, Outcome& out) {
  return [&p, &out](SaveStep step, const fs::path& path) -> int {
    if (!SameIgnoringCase(path.filename().string(), "EXITINFO.BBS")) return 0;
    if (step == SaveStep::WriteTemporary) {
      if (p.disk == "nospace") return ENOSPC;
      if (p.disk == "eio") return EIO;
      return 0;
    }
    if (p.disk == "rename") return EIO;
    if (p.disk == "crash") {
      out.crashed = true;
      bool there = false;
      out.exit_at_crash = Read(path, there);
      throw MachineStopped{};
    }
    out.saved = true;
    return 0;
  };
}

// The door's whole session; notes in `out` whether it ended and why not.
void RunDoorCaught(World& w, Outcome& out) {
  try {
    RunDoor(w.door);
    out.ended = true;
  } catch (const sim::TimeRanAway& e) {
    out.stopped = std::string("the session never ended: ") + e.what();
  } catch (const std::exception& e) {
    out.stopped = std::string("an exception escaped the door: ") + e.what();
  } catch (...) {
    out.stopped = "an unknown exception escaped the door";
  }
}

// Files in `dir` that are none of the board's.
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> leftovers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    bool known = false;
    for (const char* f : kFolderFiles) known = known || SameIgnoringCase(name, f);
    if (!known) leftovers.push_back(name);
  }
  return leftovers;
}

std::uint64_t Digest(const Outcome& out, const World& w) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const std::string* s :
       std::initializer_list<const std::string*>{&out.log_after, &out.exit_after, &out.caller_text,
                                                 &w.terminal.Received(), &w.modem.SentToPeer()})
    h = Fnv(h, *s);
  for (const auto& c : out.commands) h = Fnv(h, c);
  return Fnv(h, std::to_string(out.seconds));
}

// The end of a traced session: the modem's commands, this session's cs.log, the caller's
// screen.
void TraceEnd(const Outcome& out) {
  std::fprintf(stderr, "--- modem commands\n");
  for (const auto& c : out.commands) std::fprintf(stderr, "%s\n", c.c_str());
  std::fprintf(
      stderr, "--- cs.log (this session)\n%s",
      out.log_after.substr(out.log_after.rfind(out.log_before, 0) == 0 ? out.log_before.size() : 0)
          .c_str());
  std::fprintf(stderr, "--- the caller saw\n%s\n", out.caller_text.c_str());
}

}  // namespace

Outcome RunPlan(const Plan& p, const fs::path& dir, bool trace) {
  EmptyFolder(dir);
  LayOut(p, dir);

  Outcome out;
  out.bound = Bound(p);
  bool present = false;
  out.log_before = Read(dir / "cs.log", present);
  out.exit_before = Read(dir / "EXITINFO.BBS", out.exit_before_present);

  auto world = std::make_unique<World>(p, dir, trace);
  World& w = *world;
  w.sim.clock.SetRunawayLimit(out.bound);
  if (p.baud != "0") w.modem.BeginOnline("CONNECT " + p.baud);
  Schedule(p, w, trace);

  SetSaveFault(PlanSaveFault(p, out));
  const double start = w.sim.clock.Now();
  RunDoorCaught(w, out);
  SetSaveFault(nullptr);
  out.seconds = w.sim.clock.Now() - start;
  out.log_after = Read(dir / "cs.log", present);
  out.exit_after = Read(dir / "EXITINFO.BBS", out.exit_after_present);
  out.leftovers = Leftovers(dir);
  out.caller_text = w.terminal.ReceivedText();
  out.commands = w.modem.Commands();
  out.dials = w.modem.Dials();
  out.after_loss = w.port.after_loss_;
  out.digest = Digest(out, w);
  if (trace) TraceEnd(out);
  return out;
}

}  // namespace cs::explore
