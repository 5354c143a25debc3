// cs: the call-back verification door. The BBS starts it for one caller, in the folder that
// holds CS.CFG; it takes no arguments and always exits with status 0.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "door/base/door.h"
#include "door/base/end_session.h"
#include "door/session/session.h"
#include "platform/cp437.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/terminal_console.h"
#include "platform/serial/gensio_loop.h"
#include "platform/serial/open_port.h"
#include "platform/visible_text.h"

int main() {
  // One loop serves the serial line and the keyboard, so every wait covers both.
  cs::serial::GensioLoop loop;
  cs::TextScreen screen;
  cs::posix::PosixClock clock(&loop);
  cs::posix::TerminalConsole console(screen, &loop);
  clock.idle = [&console] { console.Service(); };
  auto serial = cs::MakeRealSerialPort(loop);
  cs::posix::PosixShell shell;
  shell.leave_screen = [&console] { console.Suspend(); };
  shell.back_to_screen = [&console] { console.Resume(); };
  cs::Machine machine{clock, console, screen, *serial, &shell};
  cs::Door door(machine, std::filesystem::current_path());
  // Headless, nobody sees the local screen: its reports go to standard error as well, where
  // the BBS's own log or the service manager keeps them.
  door.report_copy = [&console](std::string_view line) {
    if (!console.Headless()) return;
    const std::string text = "cs: " + cs::Cp437ToUtf8(cs::VisibleControls(line)) + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
  };
  try {
    cs::RunDoor(door);
  } catch (const cs::SessionEnded&) {
  } catch (...) {
    // RunDoor ends every session in order; an exception from that end itself must still not
    // turn into an abort: the BBS expects status 0.
  }
  console.Present();
  console.Shutdown();
  return 0;
}
