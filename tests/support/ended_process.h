#pragma once

// The process number of a program that has ended, for temporaries "left by a killed run".

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cs::testing {

inline pid_t IdOfEndedProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace cs::testing
