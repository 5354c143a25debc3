#include "platform/posix/posix_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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
  not_started_.clear();
  struct stat st {};
  if (::stat(shell, &st) == 0 && S_ISDIR(st.st_mode)) {
    not_started_ = std::string("The shell ") + shell + " is a folder, not a program (see SHELL).";
    return -1;
  }
  // The child tells through this pipe why the interpreter could not be executed; a successful
  // exec closes it unwritten.
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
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
    const int error = errno;
    if (report[1] >= 0) (void)!::write(report[1], &error, sizeof error);
    _exit(127);
  }
  if (report[1] >= 0) ::close(report[1]);
  if (pid > 0 && report[0] >= 0) {
    int error = 0;
    ssize_t n = 0;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof error))
      not_started_ = std::string("The shell ") + shell +
                     " could not be started: " + std::strerror(error) + ".";
  }
  if (report[0] >= 0) ::close(report[0]);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (back_to_screen) back_to_screen();
  if (pid < 0) not_started_ = std::string("The shell ") + shell + " could not be started.";
  return not_started_.empty() ? result : -1;
}

}  // namespace cs::posix
