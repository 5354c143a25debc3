// cs: the call-back verification door. The BBS starts it for one caller, in the folder that
// holds CS.CFG; it takes no arguments and always exits with status 0.
#include <filesystem>

#include "door/base/door.h"
#include "door/base/end_session.h"
#include "door/session/session.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/terminal_console.h"
#include "platform/serial/gensio_loop.h"
#include "platform/serial/open_port.h"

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
  try {
    cs::RunDoor(door);
  } catch (const cs::SessionEnded&) {
  }
  console.Present();
  console.Shutdown();
  return 0;
}
