// cscfg: the sysop's full-screen editor of CS.CFG. It runs in the folder that holds CS.CFG;
// arguments other than --help and --version are ignored.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "editor/editor.h"
#include "editor/main_flow.h"
#include "platform/command_line.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_shell.h"
#include "platform/posix/terminal_console.h"

namespace {

constexpr const char* kUsage =
    "usage: cscfg [--help] [--version]\n"
    "\n"
    "The sysop's full-screen editor of CS.CFG, the settings of the cs door. Run it in the\n"
    "folder that holds CS.CFG; with none there it starts from the defaults, and the file is\n"
    "written by Save and Exit, which keeps the previous one as CSOLD.CFG. It needs a terminal\n"
    "of at least 80 x 25. Any other argument is ignored.\n"
    "\n"
    "Environment:\n"
    "  SHELL       the shell of \"Shell to DOS\" (else COMSPEC where it names a program of\n"
    "              this machine, else /bin/sh)\n"
    "\n"
    "See cscfg(1) and cs.cfg(5).\n";

// The editor has no serial line; the machine's port slot holds one that is never opened.
class NoSerialPort : public cs::SerialPort {
 public:
  bool Open(const cs::PortSettings&) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  void DiscardInput() override {}
  int Available() override { return 0; }
  int ReadChar() override { return -1; }
  bool SendChar(char) override { return false; }
  bool CarrierLost() override { return true; }
  void SetDtr(bool) override {}
  void SetCarrierWatch(cs::CarrierWatchMode) override {}
};

// The terminal's hang-up only wakes the wait for keys; the lost terminal is noticed there.
void NoteHangUp(int) {}

}  // namespace

int main(int argc, char** argv) {
  if (cs::AnswerStandardOptions(argc, argv, "cscfg", kUsage)) return 0;
  if (!cs::posix::StandardStreamsAreTerminal()) {
    std::fputs("cscfg: a terminal is needed (run it from a terminal window or console).\n", stderr);
    return 1;
  }

  cs::TextScreen screen;
  cs::posix::PosixClock clock;
  cs::posix::TerminalConsole console(screen);
  console.drop_keys_while_too_small = true;
  // Nothing is written before Save and Exit, so leaving here loses only the changes on screen.
  console.SetLeaveWhileTooSmall([&console] {
    console.Shutdown();
    std::fputs("cscfg: left without saving (the terminal was smaller than 80 x 25).\n", stderr);
    std::exit(1);
  });
  clock.idle = [&console] { console.Service(); };
  NoSerialPort serial;
  cs::posix::PosixShell shell;
  shell.leave_screen = [&console] { console.Suspend(cs::posix::WhileSuspended::ScreenText); };
  shell.back_to_screen = [&console] { console.Resume(); };
  cs::Machine machine{clock, console, screen, serial, &shell};
  if (console.Headless()) {
    std::fputs("cscfg: the terminal could not be set up.\n", stderr);
    return 1;
  }
  if (!console.CanPlaceCursor()) {
    console.Shutdown();
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "cscfg: the terminal (TERM=%s) cannot place the cursor; a full-screen terminal "
                 "is needed.\n",
                 term ? term : "");
    return 1;
  }

  // A hang-up (the terminal closed, or an ssh session gone) ends the editor through the lost
  // terminal like any other loss of it, with status 1, rather than killing it mid-step.
  struct sigaction hang_up {};
  hang_up.sa_handler = NoteHangUp;
  sigemptyset(&hang_up.sa_mask);
  sigaction(SIGHUP, &hang_up, nullptr);

  cs::editor::Editor editor(machine, std::filesystem::current_path());
  int status = 1;
  std::string failure;
  try {
    status = cs::editor::RunEditorReportingFailures(editor, failure);
  } catch (const cs::editor::TerminalGone&) {
    // Nobody is left to read anything: end without a word, nothing saved.
    console.Shutdown();
    return 1;
  }
  if (!failure.empty()) {
    console.Shutdown();
    std::fprintf(stderr, "cscfg: %s.\n", failure.c_str());
    return 1;
  }
  console.Present();
  console.ShutdownLeavingText();
  return status;
}
