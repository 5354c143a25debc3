#include "platform/posix/posix_shell.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace cs::posix {

namespace {
const char* Interpreter() {
  // The sysop's own shell first; COMSPEC is kept for boards that set it to a program here.
  for (const char* name : {"SHELL", "COMSPEC"}) {
    const char* path = std::getenv(name);
    // COMSPEC may still name the DOS interpreter (C:\COMMAND.COM): only a program that can
    // run here is taken.
    if (path && *path && access(path, X_OK) == 0) return path;
  }
  return "/bin/sh";
}
}  // namespace

int PosixShell::RunInterpreter() {
  const char* shell = Interpreter();
  if (leave_screen) leave_screen();
  // Like system(): Ctrl-C and Ctrl-\ are the interpreter's while it runs.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  int result = -1;
  const pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    execl(shell, shell, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (back_to_screen) back_to_screen();
  return result;
}

}  // namespace cs::posix
