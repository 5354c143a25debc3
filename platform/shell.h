#pragma once

#include <string>

namespace cs {

// The command interpreter (the sysop's shell out of the editor).
class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the interpreter and waits for it; returns its exit status.
  virtual int RunInterpreter() = 0;
  // Why the last RunInterpreter could not start the interpreter at all; empty when it ran.
  virtual std::string NotStarted() const { return {}; }
};

}  // namespace cs
