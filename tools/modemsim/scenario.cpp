/*
 * Turns the simulator's command line into a Scenario and builds the line it serves. ParseScenario
 * drops the program name and hands the arguments to ParseScenarioArgs, which looks each option up
 * in the kOptions table and calls its action with the option and, where the rule takes one, the
 * next argument. Actions write into the one Scenario in the order the options appear, so later
 * options add to or overwrite earlier ones. Script texts go through Unescape, dial outcomes
 * through ParseDialOutcome and fault names through ParseFault. MakeLine then reads the finished
 * Scenario to choose between an echo line and the modem line.
 */
#include "tools/modemsim/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace cs::modemsim {

// The help text printed for --help. Its option list should match the names in kOptions, which is
// what the parser accepts.
const char* const kUsage =
    "usage: cs-modemsim [options]\n"
    "Serves a simulated Hayes modem with a simulated caller behind it over RFC 2217\n"
    "on 127.0.0.1: the door reaches it with CS_COM1=rfc2217://127.0.0.1:PORT. The\n"
    "caller has a modem of his own: it shows NO CARRIER when the line drops and RING\n"
    "when the door calls back, and answers on ATA. The devices run on real time.\n"
    "Texts may hold \\r, \\n, \\e, \\t, \\\\ and \\xHH.\n"
    "  --port N              TCP port (default 2217; 0 picks a free one)\n"
    "  --port-file FILE      write the port number there once listening (0: --pty)\n"
    "  --pty LINK            serve a pseudo-terminal instead of a socket; LINK\n"
    "                        becomes a symbolic link to its device (no modem lines\n"
    "                        pass through it)\n"
    "  --caller-pty LINK     be the caller yourself: his terminal is a pseudo-\n"
    "                        terminal for your terminal program (picocom LINK)\n"
    "  --log FILE            write the event log there (default: standard error)\n"
    "  --capture FILE        write every byte the door sends there, as received\n"
    "  --line modem|echo     the modem and caller (default), or a line with the\n"
    "                        carrier up that echoes what the door sends\n"
    "  --connect TEXT        the call the door starts on (default \"CONNECT 2400\");\n"
    "                        also the modems' report when the call-back is answered\n"
    "  --no-call             the modem starts idle, with no caller on line\n"
    "  --usual-caller        the caller of cs-demo's sample board, all the way: he\n"
    "                        answers the briefing, notes the session password, hangs\n"
    "                        up when asked, answers the call-back's RING with ATA\n"
    "                        and types both passwords (his own is \"secret\")\n"
    "  --answer SHOWN=>KEYS  the caller types KEYS when the screen shows SHOWN\n"
    "  --hangup-when SHOWN   the caller hangs up when the screen shows SHOWN\n"
    "                        (--answer and --hangup-when act in the order given)\n"
    "  --note SHOWN=>N       the caller writes down the N characters shown right\n"
    "                        after SHOWN; {noted} in KEYS types them\n"
    "  --drop-after S        the caller hangs up S seconds after the door connects\n"
    "  --dial OUTCOME        how the next dial ends, instead of ringing the caller's\n"
    "                        modem: \"CONNECT 2400@3\" (result, seconds), \"BUSY@2\",\n"
    "                        \"NO ANSWER\", \"NO DIALTONE\", \"NO CARRIER\", silence,\n"
    "                        ringing\n"
    "  --typing-interval S   seconds between the caller's keys (default 0.05)\n"
    "  --answer-delay S      seconds the caller takes before typing (default 0.5)\n"
    "  --caller-screen FILE  keep the caller's screen in FILE as it changes\n"
    "  --fault F             the server misbehaves (tests of the door's port):\n"
    "      refuse            refuses the Com Port option\n"
    "      silent            agrees to it but never reports the modem state\n"
    "      dtr-unanswered    takes every setting but never answers a DTR request\n"
    "      malformed         sends malformed subnegotiations\n"
    "      broken            answers that break the client's bookkeeping\n"
    "      stall-after=S     stops reading and answering S seconds after connecting\n"
    "      close-after=S     closes the connection S seconds after it opens\n"
    "      noise             a few random data bytes all along\n"
    "      flood-when=SHOWN  once the door has sent SHOWN: telnet negotiations\n"
    "                        without end, and nothing read\n"
    "      burst-when=SHOWN  once the door has sent SHOWN: 256 KiB of data, then\n"
    "                        the carrier drops\n"
    "      reset-when=SHOWN  once the door has sent SHOWN: the connection is reset\n"
    "  --once                stop when the first connection ends\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

namespace {
// Accepts only a whole non-negative decimal number: strtod must consume every character, so "3s"
// or "" is rejected, and any value below zero is refused. Callers that need a count or a port cast
// the result down, so "2.9" later becomes 2.
bool Number(const std::string& text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || v < 0) return false;
  *out = v;
  return true;
}
}  // namespace

// Walks the text once and copies every character except escapes. A backslash that is the last
// character has nothing after it and is kept as a plain backslash.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    // Moves past the escape letter here, so the loop's own ++i lands on the character after it.
    const char c = text[++i];
    switch (c) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 't':
        out += '\t';
        break;
      // Takes \xHH only when both following characters exist and are hex digits. For example,
      // "\x41" becomes one byte and i skips the two digits, while "\x4" or "\xZZ" keeps the
      // backslash and the x literally and lets the rest be copied.
      case 'x':
        if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
          out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          out += "\\x";
        }
        break;
      // Any other escaped character stands for itself, which is how "\\" turns into a single
      // backslash.
      default:
        out += c;
        break;
    }
  }
  return out;
}

// The two keywords are checked first so they never go through the "@" split below.
bool ParseDialOutcome(const std::string& text, sim::DialOutcome* out) {
  if (text == "silence") {
    *out = sim::DialOutcome::Silence();
    return true;
  }
  if (text == "ringing") {
    *out = sim::DialOutcome::EndlessRinging();
    return true;
  }
  // Splits at the last "@", so the result text may itself contain "@". For example, "NO ANSWER@20"
  // gives result "NO ANSWER" with 20 seconds, and "@3" leaves an empty result, which is refused.
  // Without "@", `at` stays -1 and the outcome is built without a time.
  std::string result = text;
  double at = -1;
  const auto amp = text.rfind('@');
  if (amp != std::string::npos) {
    if (!Number(text.substr(amp + 1), &at)) return false;
    result = text.substr(0, amp);
  }
  if (result.empty()) return false;
  // A result starting with "CONNECT" becomes a connecting outcome that keeps the whole text, such
  // as "CONNECT 2400", as the report. Everything else, such as "BUSY", becomes a plain result
  // code.
  if (result.rfind("CONNECT", 0) == 0)
    *out = at >= 0 ? sim::DialOutcome::Connect(result, at) : sim::DialOutcome::Connect(result);
  else
    *out = at >= 0 ? sim::DialOutcome::Result(result, at) : sim::DialOutcome::Result(result);
  return true;
}

// clang-format off
const std::vector<std::string> kUsualCaller = {
    "--answer", "Press ENTER when you are ready.=>\\r",
    "--answer", "Do you want to continue? (Y/n)=>\\r",
    "--answer", "What is your areacode?=>\\r",
    "--answer", "<WAITING> Please press enter.=>\\r",
    "--answer", "What is your areacode?=>\\r",
    "--answer", "<WAITING> Please press enter.=>\\r",
    "--answer", "Please press enter to continue.=>\\r",
    "--answer", "Please press enter to continue.=>\\r",
    "--answer", "simulation of the ATA command (Y,n):=>y",
    "--answer", "Press enter to begin simulation=>\\r",
    "--answer", "Press enter for the next step.=>\\r",
    "--answer", "Press enter for the next step.=>\\r",
    "--answer", "Press enter for the next step.=>\\r",
    "--answer", "Press enter for the next step.=>\\r",
    "--answer", "The simulation is concluded. Press enter to continue.=>\\r",
    "--answer", "Which of these numbers shall I call? (1 or 2):=>1",
    "--answer", "COULD this be a toll or long distance call?=>\\r",
    "--answer", "<WAITING> Please press enter.=>\\r",
    "--answer", "Press ENTER to disconnect & verify=>\\r",
    "--note",   "Your SESSION password is  =>8",
    "--hangup-when", "Please hang-up now.",
    "--answer", "RING=>ATA\\r",
    "--answer", "Enter your SESSION password:=>{noted}\\r",
    "--answer", "Enter your BBS log-on password:=>secret\\r",
};
// clang-format on

namespace {

// One --fault value.
bool ParseFault(const std::string& v, Faults* f, std::string* error) {
  double s = 0;
  if (v == "refuse") {
    f->refuse = true;
  } else if (v == "silent") {
    f->silent = true;
  } else if (v == "dtr-unanswered") {
    f->mute_dtr = true;
  } else if (v == "malformed") {
    f->malformed = true;
  } else if (v == "broken") {
    f->broken = true;
  } else if (v.rfind("stall-after=", 0) == 0 && Number(v.substr(12), &s)) {
    f->stall_after = s;
  } else if (v.rfind("close-after=", 0) == 0 && Number(v.substr(12), &s)) {
    f->close_after = s;
  } else if (v.rfind("flood-when=", 0) == 0 && v.size() > 11) {
    f->flood_when = Unescape(v.substr(11));
  } else if (v.rfind("burst-when=", 0) == 0 && v.size() > 11) {
    f->burst_when = Unescape(v.substr(11));
  } else if (v.rfind("reset-when=", 0) == 0 && v.size() > 11) {
    f->reset_when = Unescape(v.substr(11));
  } else if (v == "noise") {
    f->noise = true;
  } else {
    *error = "unknown fault \"" + v + "\"";
    return false;
  }
  return true;
}

// The caller's script and the dial outcomes: --answer, --note, --hangup-when and --dial with
// their value.
bool ParseScriptOption(const std::string& a, const std::string& v, ModemScenario* m,
                       std::string* error) {
  // Uses the first "=>", so KEYS may contain "=>" but SHOWN may not. An arrow at position 0 would
  // mean an empty SHOWN, which is refused by the branches below.
  const auto arrow = v.find("=>");
  if (a == "--answer") {
    if (arrow == std::string::npos || arrow == 0) {
      *error = "--answer needs SHOWN=>KEYS";
      return false;
    }
    // Steps are appended in the order given, so --answer and --hangup-when from several options,
    // or from --usual-caller, form one ordered script. KEYS may be empty.
    m->steps.push_back({.shown = Unescape(v.substr(0, arrow)),
                        .typed = Unescape(v.substr(arrow + 2)),
                        .hang_up = false});
  } else if (a == "--note") {
    double n = 0;
    // N must be a whole count of at least 1 after the arrow. A fractional N is truncated by the
    // cast below, so "8.5" notes 8 characters.
    if (arrow == std::string::npos || arrow == 0 || !Number(v.substr(arrow + 2), &n) || n < 1) {
      *error = "--note needs SHOWN=>N";
      return false;
    }
    // Only one note is kept: a later --note replaces the text and the length set by an earlier
    // one.
    m->note_after = Unescape(v.substr(0, arrow));
    m->note_length = static_cast<std::size_t>(n);
  } else if (a == "--hangup-when") {
    if (v.empty()) {
      *error = "--hangup-when needs a text";
      return false;
    }
    m->steps.push_back({.shown = Unescape(v), .typed = {}, .hang_up = true});
  } else {
    // The remaining option routed here is --dial. Each one queues another outcome, so the dials
    // are used in the order the options appeared. The error message quotes the value as typed,
    // before unescaping.
    sim::DialOutcome d;
    if (!ParseDialOutcome(Unescape(v), &d)) {
      *error = "cannot read the dial outcome \"" + v + "\"";
      return false;
    }
    m->dials.push_back(d);
  }
  return true;
}

}  // namespace

namespace {

// What one option does with its value (empty for an option that takes none); false, with the
// reason in *error, when the value cannot be used.
using OptionAction = bool (*)(const std::string& option, const std::string& value, Scenario* sc,
                              std::string* error);

// Whether an option is followed by a value.
enum class Takes { Nothing, Value };

// One row of the option table: the exact spelling matched against an argument, whether the next
// argument is consumed as its value, and the action run with it.
struct OptionRule {
  std::string_view name;
  Takes takes;
  OptionAction act;
};

bool Seconds(const std::string& option, const std::string& value, double* out, std::string* error) {
  if (Number(value, out)) return true;
  *error = option + " needs seconds";
  return false;
}

// --answer, --note, --hangup-when and --dial.
bool ScriptAction(const std::string& option, const std::string& value, Scenario* sc,
                  std::string* error) {
  return ParseScriptOption(option, value, &sc->modem, error);
}

// Searched linearly for an exact match, so the order of rows only affects lookup time. "-h" is the
// one short alias.
const OptionRule kOptions[] = {
    {"--help", Takes::Nothing,
     [](const std::string&, const std::string&, Scenario* sc, std::string*) {
       sc->help = true;
       return true;
     }},
    {"-h", Takes::Nothing,
     [](const std::string&, const std::string&, Scenario* sc, std::string*) {
       sc->help = true;
       return true;
     }},
    {"--once", Takes::Nothing,
     [](const std::string&, const std::string&, Scenario* sc, std::string*) {
       sc->once = true;
       return true;
     }},
    {"--port", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string* error) {
       double n = 0;
       // Number already rejects negatives and non-numbers, so this adds only the upper bound. 0
       // passes, meaning a free port is chosen; "2217.7" becomes 2217 through the cast.
       if (!Number(v, &n) || n > 65535) {
         *error = "--port needs a TCP port number";
         return false;
       }
       sc->port = static_cast<int>(n);
       return true;
     }},
    {"--port-file", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string*) {
       sc->port_file = v;
       return true;
     }},
    {"--log", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string*) {
       sc->log_path = v;
       return true;
     }},
    {"--pty", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string*) {
       sc->pty_link = v;
       return true;
     }},
    {"--caller-pty", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string*) {
       sc->caller_pty = v;
       return true;
     }},
    {"--capture", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string*) {
       sc->capture_path = v;
       return true;
     }},
    {"--line", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string* error) {
       // The value is stored before it is checked, but a bad value fails the whole parse anyway.
       // MakeLine relies on only "echo" or "modem" getting through.
       sc->line = v;
       if (v == "echo" || v == "modem") return true;
       *error = "unknown line \"" + v + "\"";
       return false;
     }},
    {"--drop-after", Takes::Value,
     [](const std::string& a, const std::string& v, Scenario* sc, std::string* error) {
       // Kept in two places: the top-level copy is what MakeLine gives an EchoLine, and the modem
       // copy is what a ModemLine sees.
       if (!Seconds(a, v, &sc->drop_after, error)) return false;
       sc->modem.drop_after = sc->drop_after;
       return true;
     }},
    {"--typing-interval", Takes::Value,
     [](const std::string& a, const std::string& v, Scenario* sc, std::string* error) {
       return Seconds(a, v, &sc->modem.typing_interval, error);
     }},
    {"--answer-delay", Takes::Value,
     [](const std::string& a, const std::string& v, Scenario* sc, std::string* error) {
       return Seconds(a, v, &sc->modem.answer_delay, error);
     }},
    {"--connect", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string* error) {
       // Sets both the opening call and the report for an answered call-back. An empty value is
       // refused because an empty connect text is what --no-call uses to mean no call.
       sc->modem.connect = v;
       if (v.empty()) {
         *error = "--connect needs a connect message";
         return false;
       }
       sc->modem.answer_connect = v;
       return true;
     }},
    {"--no-call", Takes::Nothing,
     [](const std::string&, const std::string&, Scenario* sc, std::string*) {
       // Clearing the text means the modem starts without a call. A later --connect would set it
       // again, since options act in order.
       sc->modem.connect.clear();
       return true;
     }},
    {"--usual-caller", Takes::Nothing,
     [](const std::string&, const std::string&, Scenario* sc, std::string* error) {
       // Parses the built-in argument list into the same Scenario through the same table. Its
       // steps are appended where --usual-caller appears, options after it add to them, and an
       // error inside it is reported with that inner message.
       return ParseScenarioArgs(kUsualCaller, sc, error);
     }},
    {"--answer", Takes::Value, ScriptAction},
    {"--note", Takes::Value, ScriptAction},
    {"--hangup-when", Takes::Value, ScriptAction},
    {"--dial", Takes::Value, ScriptAction},
    {"--caller-screen", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string*) {
       sc->modem.caller_screen_path = v;
       return true;
     }},
    {"--fault", Takes::Value,
     [](const std::string&, const std::string& v, Scenario* sc, std::string* error) {
       return ParseFault(v, &sc->faults, error);
     }},
};

}  // namespace

// Stops at the first unknown option, missing value or refused value, leaving *sc holding whatever
// the earlier options already set. An empty list succeeds and leaves *sc unchanged.
bool ParseScenarioArgs(const std::vector<std::string>& args, Scenario* sc, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto rule = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [&](const OptionRule& r) { return r.name == a; });
    if (rule == std::end(kOptions)) {
      *error = "unknown option \"" + a + "\"";
      return false;
    }
    std::string value;
    // Whatever argument follows is taken as the value, even if it starts with "--". For example,
    // "--log --once" logs to a file named "--once".
    if (rule->takes == Takes::Value) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      value = args[++i];
    }
    // Options that take no value get an empty string here.
    if (!rule->act(a, value, sc, error)) return false;
  }
  return true;
}

bool ParseScenario(int argc, char** argv, Scenario* sc, std::string* error) {
  // Skips argv[0], the program name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  return ParseScenarioArgs(args, sc, error);
}

std::unique_ptr<SimLine> MakeLine(const Scenario& sc, EventLog& log) {
  // Any value other than "echo" gives the modem line. Parsing allows only "echo" or "modem", and
  // "modem" is the default.
  if (sc.line == "echo") return std::make_unique<EchoLine>(sc.drop_after);
  return std::make_unique<ModemLine>(sc.modem, log);
}

}  // namespace cs::modemsim
