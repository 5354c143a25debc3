// The built editor waiting for the sysop: CPU share of one core and resident memory while it
// sits at the main menu and in a text dialog, SECONDS each (default 60).
//
//   bench_editor_idle [SECONDS]
//
// The editor runs under a pseudo-terminal in a temporary folder holding a default CS.CFG; this
// program plays the terminal (reads everything the editor draws) and types the keys that bring
// it to each waiting place.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/posix/poller.h"

namespace {

using cs::posix::MonotonicSeconds;

// Reads what the editor writes for `seconds`; returns it.
std::string Drain(int fd, double seconds) {
  std::string out;
  const double end = MonotonicSeconds() + seconds;
  for (;;) {
    const double left = end - MonotonicSeconds();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) > 0) {
      char buf[4096];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  return out;
}

// User plus system CPU seconds of a process.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string f;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    fields >> f;
    if (i == 14) utime = std::stoul(f);
    if (i == 15) stime = std::stoul(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long StatusKb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

void Measure(const char* place, int fd, pid_t pid, double seconds) {
  const double cpu0 = CpuSeconds(pid);
  const double t0 = MonotonicSeconds();
  Drain(fd, seconds);
  const double share = (CpuSeconds(pid) - cpu0) / (MonotonicSeconds() - t0) * 100.0;
  std::printf("%-22s CPU %.3f%% of one core over %.0f s; resident %ld kB (peak %ld kB)\n", place,
              share, seconds, StatusKb(pid, "VmRSS"), StatusKb(pid, "VmHWM"));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  char tmpl[] = "/tmp/cscfg-bench-XXXXXX";
  const std::filesystem::path folder = mkdtemp(tmpl);
  if (!cs::SaveSettings(folder, cs::Settings::Defaults())) return 1;

  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int fd = -1;
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(CS_EDITOR_BINARY, CS_EDITOR_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  Drain(fd, 1.0);
  (void)!write(fd, " ", 1);  // past the title screen
  Drain(fd, 3.0);            // the backdrop and the main menu explode in
  Measure("waiting at main menu", fd, pid, seconds);
  (void)!write(fd, "\r", 1);  // System page
  Drain(fd, 2.0);
  (void)!write(fd, "\r", 1);  // "Your Name" text dialog
  Drain(fd, 2.0);
  Measure("waiting in a dialog", fd, pid, seconds);

  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(fd);
  std::filesystem::remove_all(folder);
  return 0;
}
