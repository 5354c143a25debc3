// cs: the call-back verification door. The BBS starts it for one caller, in the folder that
// holds CS.CFG; it always exits with status 0. Arguments other than the few below are the
// BBS's own and are ignored.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "door/base/door.h"
#include "door/check/set_up_check.h"
#include "door/session/session.h"
#include "platform/command_line.h"
#include "platform/cp437.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/terminal_console.h"
#include "platform/serial/gensio_loop.h"
#include "platform/serial/gensio_port.h"
#include "platform/serial/open_port.h"
#include "platform/serial/port_address.h"
#include "platform/visible_text.h"

// The process environment, walked by ConfiguredPorts to find the CS_COMn variables.
extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: cs [--check [--modem]] [--help] [--version]\n"
    "\n"
    "The call-back verification door. The BBS starts it for one caller, in the folder that\n"
    "holds CS.CFG, CSPHONE.CTL and cs.log; it reads the drop file and EXITINFO.BBS named in\n"
    "CS.CFG and ends with status 0. Started with no arguments it runs the session; any argument\n"
    "not listed here (a node number or the like that the BBS adds) is ignored.\n"
    "\n"
    "  --check     the set-up check: reads CS.CFG and every file and port the door would use\n"
    "              and tells, one line each, what the door will use and whether it works; it\n"
    "              changes no file. Status 0 when a session could run, 1 when it would stop.\n"
    "  --modem     with --check: also send the modem its initialisation and show its answer\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Environment:\n"
    "  CS_COMn     what COMn of the drop file is: a device (/dev/ttyUSB0) or a network serial\n"
    "              port rfc2217://HOST:PORT; unset, COMn is /dev/ttyS<n-1>\n"
    "  CS_DRIVE_X  the folder that drive X: of CS.CFG's paths stands for (unset: this folder)\n"
    "  CS_HEADLESS set: no terminal is used\n"
    "\n"
    "See cs(1), cs.cfg(5) and cs-files(5).\n";

// The COM port numbers that have a CS_COMn in the environment.
std::vector<int> ConfiguredPorts() {
  std::vector<int> ports;
  // Only entries named CS_COM followed by digits and then '=' are kept. For example,
  // CS_COM2=/dev/ttyUSB0 gives 2, while CS_COM=x and CS_COM0=x are skipped.
  for (char** e = environ; e && *e; ++e) {
    const char* s = *e;
    if (std::strncmp(s, "CS_COM", 6) != 0) continue;
    int n = 0;
    const char* p = s + 6;
    while (*p >= '0' && *p <= '9' && n < 1000) n = n * 10 + (*p++ - '0');
    if (*p == '=' && p != s + 6 && n > 0) ports.push_back(n);
  }
  return ports;
}

// The set-up check gets its own event loop, clock and one serial port, which every probe reuses.
// Its exit status is 0 when a session could run and 1 when it would stop.
int RunCheck(bool modem) {
  cs::serial::GensioLoop loop;
  cs::posix::PosixClock clock(&loop);
  cs::serial::GensioSerialPort port(loop);
  cs::check::CheckInput in;
  in.folder = std::filesystem::current_path();
  in.configured_ports = ConfiguredPorts();
  in.modem = modem;
  in.probe = [&](const cs::PortSettings& settings, cs::check::ModemInit send_init,
                 const std::string& init) {
    cs::check::PortProbe probe = cs::check::ProbePort(port, clock, settings, send_init, init);
    const std::string variable = "CS_COM" + std::to_string(settings.port);
    // Records which device or network address the port number would open, so the report names what
    // CS_COMn resolves to. Any other address kind keeps the device that ProbePort filled in.
    const cs::serial::PortAddress address =
        cs::serial::ResolvePortAddress(settings.port, std::getenv(variable.c_str()));
    if (address.kind == cs::serial::PortAddress::Kind::Device)
      probe.device = address.device;
    else if (address.kind == cs::serial::PortAddress::Kind::Network)
      probe.device = "rfc2217://" + address.host + ":" + std::to_string(address.tcp_port);
    return probe;
  };
  const cs::check::Report report = cs::check::RunSetUpCheck(in);
  std::fputs(cs::check::FormatReport(report, in.folder).c_str(), stdout);
  return report.SessionCouldRun() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // When this answers a standard option, the program exits with status 0 before any port or
  // console is set up.
  if (cs::AnswerStandardOptions(argc, argv, "cs", kUsage)) return 0;
  // --check takes priority over running a session, and --modem is looked at only together with it.
  if (cs::HasArgument(argc, argv, "--check"))
    return RunCheck(cs::HasArgument(argc, argv, "--modem"));

  // One loop serves the serial line and the keyboard, so every wait covers both.
  cs::serial::GensioLoop loop;
  cs::TextScreen screen;
  cs::posix::PosixClock clock(&loop);
  cs::posix::TerminalConsole console(screen, &loop);
  // Every clock wait services the console, so the local screen and keyboard stay live during long
  // waits.
  clock.idle = [&console] { console.Service(); };
  auto serial = cs::MakeRealSerialPort(loop);
  cs::posix::PosixShell shell;
  // The shell suspends the terminal console before it leaves the screen and resumes it on return,
  // so the external program and the door do not share the terminal.
  shell.leave_screen = [&console] { console.Suspend(); };
  shell.back_to_screen = [&console] { console.Resume(); };
  cs::Machine machine{clock, console, screen, *serial, &shell};
  cs::Door door(machine, std::filesystem::current_path());
  // Headless, nobody sees the local screen: its reports go to standard error as well, where
  // the BBS's own log or the service manager keeps them.
  door.report_copy = [&console](std::string_view line) {
    // When a terminal is present, the line already appears on the local screen and nothing is
    // copied.
    if (!console.Headless()) return;
    // Control characters are made visible before the CP437 text is converted to UTF-8, so the
    // standard error line holds no raw control codes.
    cs::posix::WriteToStandardError("cs: " + cs::Cp437ToUtf8(cs::VisibleControls(line)) + "\n");
  };
  cs::RunDoor(door);
  // After the session, the final screen is presented and the console is shut down; the exit status
  // is 0 whatever the session did.
  console.Present();
  console.Shutdown();
  return 0;
}
