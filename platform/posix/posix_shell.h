#pragma once

#include <functional>

#include "platform/shell.h"

namespace cs::posix {

// Runs the sysop's shell: SHELL, or the interpreter named by COMSPEC (when it names a program
// that can run here), or /bin/sh, on the terminal, and waits for it. The console hands the terminal
// over for that time: `leave_screen` runs before, `back_to_screen` after (TerminalConsole's Suspend
// and Resume).
class PosixShell : public Shell {
 public:
  int RunInterpreter() override;

  std::function<void()> leave_screen;
  std::function<void()> back_to_screen;
};

}  // namespace cs::posix
