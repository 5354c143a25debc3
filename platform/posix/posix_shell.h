#pragma once

#include "platform/shell.h"

namespace cs::posix {

// Runs the command interpreter named by COMSPEC, or SHELL, or /bin/sh.
class PosixShell : public Shell {
 public:
  int RunInterpreter() override;
};

}  // namespace cs::posix
