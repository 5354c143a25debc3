#pragma once

// `cs --check`: the set-up check a sysop runs in the door's folder before the first caller.
// It reads everything the door would read, the way the door reads it, and tells for each
// concern what the door will use and whether that works. It writes no file: cs.log, CS.CFG
// and the BBS's files are only looked at.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace cs::check {

enum class Verdict {
  Ok,    // works
  Note,  // worth knowing, nothing to mend
  Warn,  // a session runs, but not as the sysop may expect
  Fail,  // a session would stop here
};

struct Finding {
  Verdict verdict;
  std::string subject;  // "CS.CFG", "drop file", "COM1", ...
  std::string text;
};

struct Report {
  std::vector<Finding> findings;
  void Add(Verdict v, std::string subject, std::string text) {
    findings.push_back({v, std::move(subject), std::move(text)});
  }
  bool SessionCouldRun() const;
  int Count(Verdict v) const;
};

// What opening one COM port showed.
struct PortProbe {
  bool opened = false;
  std::string error;          // why it did not open
  std::string warning;        // what the door would tell the sysop at start-up
  bool carrier_known = true;  // false: the port cannot report its modem lines
  bool carrier = false;
  bool init_sent = false;
  std::string modem_answer;  // what came back to the initialisation, as received
  bool answer_cut = false;   // the modem kept talking: only the answer's start is kept
  std::string device;        // what the port is: "/dev/ttyS0", "rfc2217://host:port"
};

// The most of the modem's answer the check keeps (a real answer is a few dozen bytes).
inline constexpr std::size_t kModemAnswerLimit = 256;

// Whether a probe sends the modem its initialisation (--modem) or only looks at the port.
enum class ModemInit { Skip, Send };

// Opens a port as the door does, looks at it and closes it again (leaving DTR as it was);
// with ModemInit::Send it also sends the modem `init`.
using PortProber = std::function<PortProbe(const PortSettings& settings, ModemInit send_init,
                                           const std::string& init)>;

struct CheckInput {
  std::filesystem::path folder;
  // The COM port numbers that have a CS_COMn in the environment; the drop file's port is
  // looked at as well.
  std::vector<int> configured_ports;
  PortProber probe;
  bool modem = false;  // --modem: send the initialisation and show the modem's answer
};

Report RunSetUpCheck(const CheckInput& input);

// The report as the sysop reads it: one line per finding, then the verdict.
std::string FormatReport(const Report& report, const std::filesystem::path& folder);

// The findings about CS.CFG's bytes (whether the door can read them, which lines are odd).
// `settings` receives the values when the file is usable.
bool CheckSettingsBytes(const std::string& bytes, Report& report, Settings& settings);

// The real prober's work on any port: opens it with `settings`, asks for the carrier and,
// when asked to (ModemInit::Send) and no call is on line, sends `init` with a CR and collects the
// answer for up to a few seconds, whatever keeps arriving, keeping at most kModemAnswerLimit bytes
// of it.
PortProbe ProbePort(SerialPort& port, Clock& clock, const PortSettings& settings,
                    ModemInit send_init, const std::string& init);

}  // namespace cs::check
