/*
 * Builds a session plan from a seed and turns plans into text and back. GeneratePlan first draws
 * which families of behaviour are on from the swarm stream, then fills each family's fields from a
 * fresh stream for that concern, so the draws of one family never shift those of another.
 * PrintPlan writes one line per part of the plan, with text escaped as %XX so each value is a
 * single blank-free token. ReadPlan reads those lines back through a table keyed by each line's
 * first word. main.cpp relies on a plan reading back equal to itself, so both directions must
 * change together.
 */
#include "explore/plan.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string_view>

#include "explore/random.h"

namespace cs::explore {

namespace {

// --- generation ---

const std::vector<std::string> kConnects = {"CONNECT",          "CONNECT 1200", "CONNECT 2400",
                                            "CONNECT 4800",     "CONNECT 9600", "CONNECT 19200",
                                            "CONNECT 14400/ARQ"};
// Besides real failure words, the list holds replies such as OK and RING and cut-short words such
// as CONNEC and BUS.
const std::vector<std::string> kFailures = {"BUSY",   "NO ANSWER", "NO CARRIER", "NO DIALTONE",
                                            "RING",   "ERROR",     "OK",         "NO DIAL TONE",
                                            "CONNEC", "BUS",       "RINGING"};

// Draws any byte from 0 to 255, NUL and control bytes included; Escape keeps such bytes printable
// in the text form.
std::string Garble(SplitMix64& r, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(r.Below(256));
  return out;
}

std::string Digits(SplitMix64& r, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>('0' + r.Below(10));
  return out;
}

// Eight outcomes: cases 0 to 5 replace the number, and 6 and 7 return `usual`, so a quarter of the
// draws keep the existing value.
std::string PhoneVariant(SplitMix64& r, const std::string& usual) {
  switch (r.Below(8)) {
    case 0:
      return "";
    case 1:
      return Digits(r, 7);
    case 2:
      return Digits(r, 3) + "-" + Digits(r, 3) + "-" + Digits(r, 4);
    case 3:
      return "555;ATZ";
    case 4:
      return Garble(r, r.Between(1, 12));
    case 5:
      return "(314)555-12";
    default:
      return usual;
  }
}

// Switches one setting of the plan on, with a given chance, to a value drawn from the
// settings stream (the draws in the order the calls are made).
class SettingSwitches {
 public:
  // Holds references only, so the plan and the stream must outlive this object.
  SettingSwitches(Plan& plan, SplitMix64& r) : plan_(plan), r_(r) {}

  // One of `values`.
  void Pick(int percent, const char* name, const std::vector<std::string>& values) {
    // The chance is always drawn, but the value only when it passes, so one setting turning on
    // shifts the draws for every setting after it.
    if (r_.Chance(percent)) Set(name, r_.Pick(values));
  }
  // A whole number from `lo` to `hi`.
  void Number(int percent, const char* name, int lo, int hi) {
    if (r_.Chance(percent)) Set(name, std::to_string(r_.Between(lo, hi)));
  }
  // Yes ("1").
  void On(int percent, const char* name) {
    if (r_.Chance(percent)) Set(name, "1");
  }

 private:
  // Appends without looking for an earlier entry of the same name; the order of calls is the order
  // of plan.settings and of its printed line.
  void Set(const char* name, const std::string& value) { plan_.settings.emplace_back(name, value); }

  Plan& plan_;
  SplitMix64& r_;
};

// The call order fixes which draw feeds which setting; reordering or inserting a call changes the
// settings of every seed.
void SwitchSettings(Plan& p, SplitMix64& r) {
  SettingSwitches s(p, r);
  // 99 is the most the editor takes; a hand-written 32767 would dial for three weeks, which is
  // what the sysop asked for and too long to simulate by the thousand.
  s.Pick(60, "AttemptFailures", {"-3", "-1", "0", "1", "2", "3", "5", "99", "abc"});
  s.Number(30, "DialMethod", 0, 3);
  s.Number(40, "HangupMethod", 0, 2);
  s.Number(30, "SpeakerMode", 0, 1);
  s.Pick(30, "SettlingTime", {"0", "1", "30", "-5"});
  s.Pick(30, "CharacterPacing", {"0", "5", "300"});
  s.Number(30, "DupeHandling", 0, 2);
  s.Number(30, "DialControlUsage", 0, 2);
  s.Pick(30, "NewUserSecurity", {"10", "20", "0", "-1", "65535"});
  s.Pick(20, "SysopSecurity", {"10", "1000"});
  s.Number(30, "AlterFlags", 0, 1);
  s.Pick(30, "FlagChangeString", {"11", "4899", "1", "A1"});
  s.On(30, "LockedPort");
  s.Pick(30, "LockedBaud", {"19200", "2400", "0"});
  s.Pick(30, "AreaCode", {"314", "", "31", "abc"});
  s.On(30, "PbxDialing");
  s.Pick(30, "PbxDelay", {"0", "3", "-2", "40"});
  s.Pick(30, "PbxCode", {"9-", "", "9", "*70,"});
  s.Number(30, "LongDistance", 0, 1);
  s.Number(30, "LdStartHour", -1, 26);
  s.Number(30, "LdEndHour", -1, 26);
  s.Number(30, "TollCalling", 0, 1);
  s.Number(30, "TollStartHour", -1, 26);
  s.Number(30, "TollEndHour", -1, 26);
  s.Number(30, "WeekendRelease", 0, 1);
  s.Number(30, "XonXoff", 0, 1);
}

// Each draw below is taken unconditionally, in this order, from the files stream.
void SwitchFiles(Plan& p, SplitMix64& r) {
  p.baud =
      r.Pick(std::vector<std::string>{"2400", "1200", "9600", "19200", "300", "0", "38400", "abc"});
  p.ansi = r.Between(0, 1);
  p.security = r.Pick(std::vector<std::string>{"10", "20", "1000", "0", "-5", "65535"});
  p.minutes = r.Pick(std::vector<std::string>{"45", "1", "0", "-3", "5", "120", "abc"});
  p.drop_damage = r.Pick(std::vector<std::string>{"none", "short", "blank", "noise", "missing"});
  p.exit_length = r.Pick(std::vector<int>{476, 1493, 2363, 300, 0, 475, 477, 4000, -1});
  p.screen_length = r.Pick(std::vector<int>{24, 22, 0, 25, 255});
  p.exit_damage = r.Chance(50);
  // The current value is passed as `usual`, so two of the eight outcomes leave the plan's default
  // number untouched.
  p.data = PhoneVariant(r, p.data);
  p.voice = PhoneVariant(r, p.voice);
  p.password = r.Pick(std::vector<std::string>{"SECRET", "", "A", "PASSWORD1234567"});
  p.users = r.Pick(std::vector<int>{-1, 0, 1, 5, 40});
  // The duplicate count is drawn only when there are users; with -1 or 0 users it stays 0 and no
  // draw is taken.
  p.dupes = p.users > 0 ? r.Between(0, 2) : 0;
  p.phonenum = r.Chance(50);
  const std::vector<std::string> numbers = {"555-1234", "314-555-1234", "314-555-9876", "555",
                                            "",         "999-999-9999"};
  // The line count is always drawn, but lines are picked only when the file is present, so an
  // absent file never gets lines.
  for (int i = r.Between(0, 3); i > 0 && p.phonenum; --i)
    p.phonenum_lines.push_back(r.Pick(numbers));
  p.csphone = r.Chance(50);
  const std::vector<std::string> ctl = {"314", "555", "ALL", "ANY", "NO1", "1+#", "?TC", "?TA",
                                        "LOF", "LON", "EXT", "  ",  "99",  "636", "5551"};
  for (int i = r.Between(0, 6); i > 0 && p.csphone; --i) p.csphone_lines.push_back(r.Pick(ctl));
  p.welcome = r.Between(0, 2);
  p.log_exists = r.Chance(80);
}

void SwitchCaller(Plan& p, SplitMix64& r, bool deviates, bool hangs_up) {
  if (deviates) {
    const std::string other = "WGLSTH";
    // From 1 to 20 answers, each 'R' with a 60% chance, otherwise one of the six letters in
    // `other`.
    for (int i = r.Between(1, 20); i > 0; --i)
      p.answers += r.Chance(60) ? 'R' : other[static_cast<std::size_t>(r.Below(6))];
  }
  if (hangs_up) p.hang_up_at = r.Seconds(1, 900);
  // Typing while the door talks: ENTER, letters, digits, ESC, Ctrl keys.
  if (deviates && r.Chance(40)) {
    const std::vector<std::string> keys = {"\r",   "y", "n",    "1",     "\x1b",  "314\r",
                                           "\x08", "a", "\x03", "ATA\r", "\x1b[A"};
    // From 1 to 6 keystrokes, each at its own time from 0 to 400, pushed in draw order rather than
    // time order.
    for (int i = r.Between(1, 6); i > 0; --i)
      p.typing.push_back(TimedEvent{r.Seconds(0, 400), "type", r.Pick(keys)});
  }
}

// Ten outcomes: one silent, one ringing, three a connect word and five a failure word; the last
// two carry a number from 1 to 70 after '@'.
std::string DialToken(SplitMix64& r) {
  switch (r.Below(10)) {
    case 0:
      return "silent";
    case 1:
      return "ringing";
    case 2:
    case 3:
    case 4:
      return r.Pick(kConnects) + "@" + std::to_string(r.Between(1, 70));
    default:
      return r.Pick(kFailures) + "@" + std::to_string(r.Between(1, 70));
  }
}

void SwitchModem(Plan& p, SplitMix64& r, bool results, bool faults) {
  if (results) {
    // Results replace whatever dials the plan held; a draw of zero leaves the list empty.
    p.dials.clear();
    for (int i = r.Between(0, 12); i > 0; --i) p.dials.push_back(DialToken(r));
    // Only one results session in ten gets this tail of 10 to 60 extra tokens, each RING@2 or NO
    // DIALTONE@2.
    if (r.Chance(10))  // a long run of collisions
      for (int i = r.Between(10, 60); i > 0; --i)
        p.dials.push_back(r.Chance(50) ? "RING@2" : "NO DIALTONE@2");
  }
  if (faults) {
    for (int i = r.Between(1, 5); i > 0; --i) {
      TimedEvent e;
      e.at = r.Seconds(0, 900);
      switch (r.Below(4)) {
        case 0:
          e.kind = "noise";
          e.arg = Garble(r, r.Between(1, 40));
          break;
        case 1:
          e.kind = "noise";
          e.arg = r.Pick(std::vector<std::string>{"\r\nCONN", "NO CAR", "\r\nRING\r\n", "OK",
                                                  "\r\nCONNECT 2400\r\n", "+++", "\r\nBUSY"});
          break;
        case 2:
          e.kind = "blip";
          // Between(1, 30) / 10.0 spans 0.1 to 3.0; to_string gives six decimals, e.g. "0.100000",
          // and the first three characters keep "0.1" (30 gives "3.0").
          e.arg = std::to_string(r.Between(1, 30) / 10.0).substr(0, 3);
          break;
        default:
          e.kind = "power";
          // Values from -1 to 120; -1 is passed through like any other.
          e.arg = std::to_string(r.Between(-1, 120));
          break;
      }
      p.modem_events.push_back(e);
    }
    // Line noise that does not stop: a byte every few hundredths of a second from a moment
    // on, for a while or (-1) for the rest of the session.
    // Someone calls the board while the door works (RING from an idle modem).
    if (r.Chance(30)) {
      TimedEvent e;
      e.at = r.Seconds(0, 300);
      e.kind = "ring";
      e.arg = std::to_string(r.Between(1, 10));
      p.modem_events.push_back(e);
    }
    if (r.Chance(15)) {
      TimedEvent e;
      e.at = r.Seconds(0, 60);
      e.kind = "storm";
      // The argument is -1 half the time, otherwise a length from 1 to 300.
      e.arg = std::to_string(r.Chance(50) ? -1 : r.Between(1, 300));
      p.modem_events.push_back(e);
    }
  }
}

// From 1 to 4 sysop keys; only altc and altx carry an argument, the rest keep an empty one,
// printed as "%".
void SwitchSysop(Plan& p, SplitMix64& r) {
  const std::vector<std::string> kinds = {"altc", "alth", "alta", "alts", "altx", "esc"};
  for (int i = r.Between(1, 4); i > 0; --i) {
    TimedEvent e;
    e.at = r.Seconds(0, 900);
    e.kind = r.Pick(kinds);
    if (e.kind == "altc") e.arg = std::to_string(r.Between(1, 600));
    if (e.kind == "altx") e.arg = r.Chance(50) ? "y" : "n";
    p.keys.push_back(e);
  }
}

}  // namespace

// Each family stream comes from StreamFor(seed, concern), so replaying a seed gives the same plan,
// and switching one family on or off leaves the others' values unchanged.
Plan GeneratePlan(std::uint64_t seed) {
  Plan p;
  p.seed = seed;
  SplitMix64 swarm = StreamFor(seed, Concern::Swarm);
  // Each family is on or off for the whole session; seed 0 of a slice often gets several at
  // once, which is how rare combinations are met.
  const bool caller_deviates = swarm.Chance(50);
  const bool caller_hangs_up = swarm.Chance(30);
  const bool modem_results = swarm.Chance(50);
  const bool modem_faults = swarm.Chance(25);
  const bool files = swarm.Chance(35);
  const bool sysop = swarm.Chance(25);
  const bool disk = swarm.Chance(15);
  const bool settings = swarm.Chance(40);
  const bool clock = swarm.Chance(30);

  // The family names are listed in this fixed order; PrintPlan writes them and Tally counts
  // sessions under each.
  if (caller_deviates) p.families.push_back("caller");
  if (caller_hangs_up) p.families.push_back("hangup");
  if (modem_results) p.families.push_back("results");
  if (modem_faults) p.families.push_back("line");
  if (files) p.families.push_back("files");
  if (sysop) p.families.push_back("sysop");
  if (disk) p.families.push_back("disk");
  if (settings) p.families.push_back("settings");
  if (clock) p.families.push_back("clock");

  if (settings) {
    SplitMix64 r = StreamFor(seed, Concern::Settings);
    SwitchSettings(p, r);
  }
  if (clock) {
    SplitMix64 r = StreamFor(seed, Concern::Clock);
    p.day = r.Between(0, 6);
    // Three times in ten the start falls in the day's last 900 seconds: a draw of 100 gives 86300,
    // close to midnight; otherwise any second of the day.
    p.start = r.Chance(30) ? 86400 - r.Between(1, 900) : r.Between(0, 86399);
  }
  if (files) {
    SplitMix64 r = StreamFor(seed, Concern::Files);
    SwitchFiles(p, r);
  }
  {
    SplitMix64 r = StreamFor(seed, Concern::Caller);
    SwitchCaller(p, r, caller_deviates, caller_hangs_up);
  }
  {
    SplitMix64 r = StreamFor(seed, Concern::Modem);
    SwitchModem(p, r, modem_results, modem_faults);
  }
  if (sysop) {
    SplitMix64 r = StreamFor(seed, Concern::Sysop);
    SwitchSysop(p, r);
  }
  if (disk) {
    SplitMix64 r = StreamFor(seed, Concern::Disk);
    p.disk = r.Pick(std::vector<std::string>{"nospace", "eio", "rename", "crash"});
  }
  return p;
}

// --- text form ---

namespace {

// A token never holds a blank, a control byte or a byte above 126: those are written %XX.
std::string Escape(const std::string& text) {
  // An empty text becomes a lone "%", since an empty token would vanish when the line is split on
  // blanks; no other text can escape to "%" alone because '%' itself becomes %25.
  if (text.empty()) return "%";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // A blank becomes %20 and '%' becomes %25, which keeps each value a single token that splits
    // cleanly.
    if (c <= 0x20 || c >= 0x7f || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

bool Unescape(const std::string& token, std::string& out) {
  out.clear();
  // A lone "%" is the empty text that Escape writes.
  if (token == "%") return true;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '%') {
      out += token[i];
      continue;
    }
    // A '%' needs two characters after it: "%4" at the end of a token fails, "%41" reads back as
    // 'A'.
    if (i + 2 >= token.size()) return false;
    unsigned value = 0;
    if (std::sscanf(token.substr(i + 1, 2).c_str(), "%2x", &value) != 1) return false;
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

// Times keep one decimal in the text, so 12.34 is written as "12.3" and reads back as 12.3.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string Events(const std::vector<TimedEvent>& events) {
  std::string out;
  for (const auto& e : events) out += " " + e.kind + "@" + Number(e.at) + ":" + Escape(e.arg);
  return out;
}

bool ReadEvent(const std::string& token, TimedEvent& e) {
  const auto at = token.find('@');
  // The colon is searched for from the '@' on, so the time is the text between the two and the
  // argument is everything after the colon.
  const auto colon = token.find(':', at == std::string::npos ? 0 : at);
  if (at == std::string::npos || colon == std::string::npos) return false;
  e.kind = token.substr(0, at);
  try {
    e.at = std::stod(token.substr(at + 1, colon - at - 1));
  } catch (...) {
    return false;
  }
  return Unescape(token.substr(colon + 1), e.arg);
}

}  // namespace

// Every line is written whether or not its family is on, so the text holds the whole plan and the
// values of switched-off families too.
std::string PrintPlan(const Plan& p) {
  std::ostringstream out;
  out << "seed " << p.seed << "\n";
  out << "families";
  for (const auto& f : p.families) out << " " << f;
  out << "\n";
  out << "settings";
  for (const auto& [name, value] : p.settings) out << " " << name << "=" << Escape(value);
  out << "\n";
  out << "clock " << p.day << " " << p.start << "\n";
  out << "drop " << Escape(p.baud) << " " << p.ansi << " " << Escape(p.security) << " "
      << Escape(p.minutes) << " " << p.drop_damage << "\n";
  out << "exitinfo " << p.exit_length << " " << p.screen_length << " " << p.exit_damage << " "
      << Escape(p.data) << " " << Escape(p.voice) << " " << Escape(p.password) << "\n";
  out << "users " << p.users << " " << p.dupes << "\n";
  out << "phonenum " << p.phonenum;
  for (const auto& l : p.phonenum_lines) out << " " << Escape(l);
  out << "\n";
  out << "csphone " << p.csphone;
  for (const auto& l : p.csphone_lines) out << " " << Escape(l);
  out << "\n";
  out << "welcome " << p.welcome << "\n";
  out << "log " << p.log_exists << "\n";
  out << "answers " << Escape(p.answers) << "\n";
  out << "hangup " << Number(p.hang_up_at) << "\n";
  out << "typing" << Events(p.typing) << "\n";
  out << "dials";
  for (const auto& d : p.dials) out << " " << Escape(d);
  out << "\n";
  out << "modem" << Events(p.modem_events) << "\n";
  out << "keys" << Events(p.keys) << "\n";
  out << "disk " << p.disk << "\n";
  return out.str();
}

namespace {

// The tokens of a plan line after its first word.
using Tokens = std::vector<std::string>;

// False when the token is missing or its escapes do not decode.
bool TextAt(const Tokens& t, std::size_t i, std::string& out) {
  return i < t.size() && Unescape(t[i], out);
}

// The texts of the tokens from `first` on, added to `list`.
bool ReadTexts(const Tokens& t, std::size_t first, std::vector<std::string>& list) {
  for (std::size_t i = first; i < t.size(); ++i) {
    std::string text;
    if (!TextAt(t, i, text)) return false;
    list.push_back(text);
  }
  return true;
}

bool ReadEvents(const Tokens& t, std::vector<TimedEvent>& events) {
  for (const auto& token : t) {
    TimedEvent e;
    if (!ReadEvent(token, e)) return false;
    events.push_back(e);
  }
  return true;
}

// Each token is split at its first '='; only the value is unescaped, and a token without '=' fails
// the line.
bool ReadSettings(const Tokens& t, Plan& p) {
  for (const auto& s : t) {
    const auto eq = s.find('=');
    std::string value;
    if (eq == std::string::npos || !Unescape(s.substr(eq + 1), value)) return false;
    p.settings.emplace_back(s.substr(0, eq), value);
  }
  return true;
}

// The table ensures exactly five tokens; stoi throwing on a bad ansi value is caught by ReadLine.
bool ReadDrop(const Tokens& t, Plan& p) {
  if (!TextAt(t, 0, p.baud) || !TextAt(t, 2, p.security) || !TextAt(t, 3, p.minutes)) return false;
  p.ansi = std::stoi(t[1]);
  p.drop_damage = t[4];
  return true;
}

bool ReadExitInfo(const Tokens& t, Plan& p) {
  p.exit_length = std::stoi(t[0]);
  p.screen_length = std::stoi(t[1]);
  p.exit_damage = t[2] == "1";
  return TextAt(t, 3, p.data) && TextAt(t, 4, p.voice) && TextAt(t, 5, p.password);
}

// A list file's line: whether the file is there, then its lines.
bool ReadListFile(const Tokens& t, bool& present, std::vector<std::string>& lines) {
  // Only the exact token "1" counts as present; any other first token means absent.
  present = t[0] == "1";
  return ReadTexts(t, 1, lines);
}

// The largest size_t, so a line's token count has no upper bound.
constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

// What a plan line holds, by its first word: how many tokens follow it (at least, at most)
// and how they are read into the plan (false, or an exception, when they do not read).
struct LineKind {
  std::string_view word;
  std::size_t least;
  std::size_t most;
  bool (*read)(const Tokens&, Plan&);
};

// ReadLine matches the first word here and checks the token count before calling `read`, so each
// reader may index up to `least` minus one without checking.
constexpr LineKind kLineKinds[] = {
    {"seed", 1, 1,
     [](const Tokens& t, Plan& p) {
       p.seed = std::stoull(t[0]);
       return true;
     }},
    {"families", 0, kAnyCount,
     [](const Tokens& t, Plan& p) {
       // Family names are taken as they stand, without unescaping.
       p.families = t;
       return true;
     }},
    {"settings", 0, kAnyCount, ReadSettings},
    {"clock", 2, 2,
     [](const Tokens& t, Plan& p) {
       p.day = std::stoi(t[0]);
       p.start = std::stoi(t[1]);
       return true;
     }},
    {"drop", 5, 5, ReadDrop},
    {"exitinfo", 6, 6, ReadExitInfo},
    {"users", 2, 2,
     [](const Tokens& t, Plan& p) {
       p.users = std::stoi(t[0]);
       p.dupes = std::stoi(t[1]);
       return true;
     }},
    {"phonenum", 1, kAnyCount,
     [](const Tokens& t, Plan& p) { return ReadListFile(t, p.phonenum, p.phonenum_lines); }},
    {"csphone", 1, kAnyCount,
     [](const Tokens& t, Plan& p) { return ReadListFile(t, p.csphone, p.csphone_lines); }},
    {"welcome", 1, 1,
     [](const Tokens& t, Plan& p) {
       p.welcome = std::stoi(t[0]);
       return true;
     }},
    {"log", 1, 1,
     [](const Tokens& t, Plan& p) {
       p.log_exists = t[0] == "1";
       return true;
     }},
    {"answers", 1, 1, [](const Tokens& t, Plan& p) { return TextAt(t, 0, p.answers); }},
    {"hangup", 1, 1,
     [](const Tokens& t, Plan& p) {
       p.hang_up_at = std::stod(t[0]);
       return true;
     }},
    {"dials", 0, kAnyCount,
     [](const Tokens& t, Plan& p) {
       // Dials replace the list, while modem, keys and typing below append, so a repeated line of
       // those kinds adds events.
       p.dials.clear();
       return ReadTexts(t, 0, p.dials);
     }},
    {"modem", 0, kAnyCount, [](const Tokens& t, Plan& p) { return ReadEvents(t, p.modem_events); }},
    {"keys", 0, kAnyCount, [](const Tokens& t, Plan& p) { return ReadEvents(t, p.keys); }},
    {"typing", 0, kAnyCount, [](const Tokens& t, Plan& p) { return ReadEvents(t, p.typing); }},
    {"disk", 1, 1,
     [](const Tokens& t, Plan& p) {
       p.disk = t[0];
       return true;
     }},
};

// One line of a plan into `p`; false when the line is not one of the plan's.
bool ReadLine(const std::string& line, Plan& p) {
  // Tokens are split on whitespace; a line of blanks only has an empty first word, matches no kind
  // and fails.
  std::istringstream in(line);
  std::string word;
  in >> word;
  Tokens t;
  for (std::string token; in >> token;) t.push_back(token);
  const auto kind = std::find_if(std::begin(kLineKinds), std::end(kLineKinds),
                                 [&](const LineKind& k) { return k.word == word; });
  if (kind == std::end(kLineKinds) || t.size() < kind->least || t.size() > kind->most) return false;
  try {
    // Number conversions throw on bad text or out-of-range values; any exception makes the line
    // fail instead of ending the run.
    return kind->read(t, p);
  } catch (...) {
    return false;
  }
}

}  // namespace

// Starts from a default plan, so lines that are absent keep their defaults and a later line of the
// same kind overwrites earlier values; lines may come in any order.
std::optional<Plan> ReadPlan(const std::string& text, std::string& error) {
  Plan p;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Drops a trailing carriage return so plans saved with CRLF line ends still read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!ReadLine(line, p)) {
      // Line numbers count from 1 and include skipped blank and comment lines, so they match the
      // file.
      error = "line " + std::to_string(number) + ": " + line;
      return std::nullopt;
    }
  }
  return p;
}

}  // namespace cs::explore
