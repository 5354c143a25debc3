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
  // A SHELL that names a folder, or an interpreter that cannot be executed, is not run: -1
  // comes back and NotStarted says why (the terminal is not handed over for a folder).
  int RunInterpreter() override;
  std::string NotStarted() const override { return not_started_; }

  std::function<void()> leave_screen;
  std::function<void()> back_to_screen;

 private:
  std::string not_started_;
};

}  // namespace cs::posix
