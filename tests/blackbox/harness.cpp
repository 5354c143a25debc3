/*
 * Runs the built door, editor and modem simulator as real child processes and reads their results
 * back. A DoorProcess is started either under a pseudo-terminal, where Pump drains the master side
 * into a libvterm-backed VtScreen and keeps a history of distinct screen texts, or headless, where
 * Pump rereads an output file. WaitUntil drives Pump in 20 ms slices until a predicate holds or
 * its deadline passes. WaitExit reaps the child with wait4 to get its status and peak memory.
 * ModemSimProcess forks the simulator and learns its port from a file the simulator writes, so Url
 * is meaningful only once Start has read a complete line from that file.
 */
#include "tests/blackbox/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/cp437.h"

#ifndef CS_DOOR_BINARY
#error "CS_DOOR_BINARY must name the built door"
#endif
#ifndef CS_MODEMSIM_BINARY
#error "CS_MODEMSIM_BINARY must name the built simulator"
#endif

namespace cs::blackbox {

// Monotonic clock as seconds, so every deadline here is immune to wall-clock changes.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

namespace {

// Yields an empty string for a missing or unreadable file, which the polling loops treat as "not
// yet".
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// libvterm calls this with bytes the emulator answers back; they go through reply, which
// DoorProcess points at the pty master.
void VtOutput(const char* s, size_t len, void* user) {
  auto* self = static_cast<VtScreen*>(user);
  if (self->reply) self->reply(std::string_view(s, len));
}

}  // namespace

// --- VtScreen ---

VtScreen::VtScreen(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VtOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // No alternate screen: what the program drew stays readable after it leaves.
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

void VtScreen::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtScreen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

VtScreen::CellLook VtScreen::At(int row, int col) const {
  CellLook look;
  VTermScreenCell cell{};
  // A zero return from vterm_screen_get_cell yields the default look: a blank cell in default
  // colours.
  if (vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell) == 0) return look;
  // An empty cell reads as a space, so Row's trailing trim drops it.
  look.ch = cell.chars[0] ? cell.chars[0] : U' ';
  // Only indexed, non-default colours are reported; default or direct RGB colours leave -1.
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
    look.fg = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
    look.bg = cell.bg.indexed.idx;
  look.bold = cell.attrs.bold;
  look.blink = cell.attrs.blink;
  return look;
}

std::string VtScreen::Row(int row) const {
  std::string out;
  for (int c = 1; c <= cols_; ++c) AppendUtf8(out, At(row, c).ch);
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
  // empty.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string VtScreen::Text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) out += '\n';
    out += Row(r);
  }
  return out;
}

bool VtScreen::Shows(std::string_view text) const {
  std::string flowing;
  for (int r = 1; r <= rows_; ++r)
    flowing += Row(r) + (Row(r).size() < static_cast<std::size_t>(cols_) ? "\n" : "");
  return Text().find(text) != std::string::npos || flowing.find(text) != std::string::npos;
}

// --- ModemSimProcess ---

ModemSimProcess::ModemSimProcess(const fs::path& dir, std::vector<std::string> args) : dir_(dir) {
  // The given args come after these, and Start appends the port-file and log options at the end.
  args.insert(args.begin(), {"--port", "0", "--caller-screen", (dir / "caller").string()});
  Start(CS_MODEMSIM_BINARY, std::move(args));
}

ModemSimProcess::ModemSimProcess(const std::string& program, const fs::path& dir,
                                 std::vector<std::string> args)
    : dir_(dir) {
  Start(program, std::move(args));
}

void ModemSimProcess::Start(const std::string& program, std::vector<std::string> args) {
  const fs::path port_file = dir_ / "port";
  // Removing a stale port file keeps an earlier run's port from being read as this one's.
  fs::remove(port_file);
  args.insert(args.end(), {"--port-file", port_file.string(), "--log", (dir_ / "events").string()});
  pid_ = fork();
  if (pid_ == 0) {
    // The server's standard output and error land in server-output, which Output() reads.
    const int out = ::open((dir_ / "server-output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Waits up to 10 s for a newline-terminated port, skipping a half-written file. If the child
  // exits first, pid_ becomes -1 so the destructor sends no signal. In either failure case port_
  // stays 0.
  const double until = Now() + 10;
  while (Now() < until) {
    const std::string text = ReadFile(port_file);
    if (!text.empty() && text.back() == '\n') {
      port_ = std::atoi(text.c_str());
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    Pause();
  }
}

ModemSimProcess::~ModemSimProcess() {
  if (pid_ <= 0) return;
  // Asks politely, then forces SIGKILL after 3 s so the destructor always reaps.
  kill(pid_, SIGTERM);
  const double until = Now() + 3;
  while (Now() < until) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    Pause();
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::vector<std::string> ModemSimProcess::Events() const {
  std::vector<std::string> lines;
  std::string text = ReadFile(dir_ / "events");
  std::size_t start = 0;
  // Only newline-terminated lines count, so an event still being written is never matched.
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

bool ModemSimProcess::HasEvent(const std::string& line) const {
  for (const auto& l : Events())
    if (l == line) return true;
  return false;
}

bool ModemSimProcess::WaitForEvent(const std::string& line, double seconds) const {
  const double until = Now() + seconds;
  // The do-while checks once even when seconds is 0.
  do {
    if (HasEvent(line)) return true;
    Pause();
  } while (Now() < until);
  return false;
}

std::string ModemSimProcess::CallerScreen() const { return ReadFile(dir_ / "caller"); }
std::string ModemSimProcess::Output() const { return ReadFile(dir_ / "server-output"); }

// --- DoorProcess ---

DoorProcess::DoorProcess(const fs::path& folder, const std::map<std::string, std::string>& env,
                         int rows, int cols)
    : DoorProcess(CS_DOOR_BINARY, folder, env, rows, cols) {}

DoorProcess::DoorProcess(const std::string& program, const fs::path& folder,
                         const std::map<std::string, std::string>& env, int rows, int cols,
                         bool unprivileged)
    : screen_(rows > 0 ? rows : 25, cols > 0 ? cols : 80) {
  // Runs in the child after fork. TERM and LANG are reset before the caller's env is applied, so a
  // test can still override TERM.
  auto child_setup = [&] {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (unprivileged && geteuid() == 0) {
      constexpr unsigned kNobody = 65534;
      // setgroups and setgid must come before setuid, because the process may no longer change
      // them after dropping root.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    unsetenv("CS_HEADLESS");
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  };
  if (rows > 0) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      child_setup();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Non-blocking, so Pump's drain loop stops at EAGAIN instead of hanging.
    fcntl(master_, F_SETFL, O_NONBLOCK);
    // Captures this, which ties the reply to this object; copying is deleted.
    screen_.reply = [this](std::string_view s) {
      if (master_ >= 0) (void)!write(master_, s.data(), s.size());
    };
  } else {
    output_file_ = folder / ".door-output";
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // no controlling terminal, as when a BBS starts the door detached
      // Standard input comes from /dev/null, so a read gets end-of-file at once.
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(output_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      child_setup();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
}

DoorProcess::~DoorProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// WNOHANG keeps Pump from blocking. A death by signal leaves status -1, and ru_maxrss gives the
// peak resident size in KiB.
void DoorProcess::Reap() {
  if (exited_ || pid_ <= 0) return;
  int st = 0;
  rusage usage{};
  if (wait4(pid_, &st, WNOHANG, &usage) == pid_) {
    exited_ = true;
    peak_memory_kb_ = usage.ru_maxrss;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
}

void DoorProcess::Pump(double seconds) {
  if (master_ < 0) {
    // Headless: the whole file is reread on each pump, sleeping at most 20 ms.
    if (!output_file_.empty()) output_ = ReadFile(output_file_);
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 0.02)));
    Reap();
    return;
  }
  pollfd p{master_, POLLIN, 0};
  // Waits up to seconds for data, then drains until read returns 0 or less, which means EAGAIN, or
  // EIO once the child side has closed.
  poll(&p, 1, static_cast<int>(seconds * 1000));
  char buf[8192];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<std::size_t>(n));
    screen_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    std::string text = screen_.Text();
    // Each chunk's distinct screen is kept, so Seen finds text that a later redraw erased.
    if (history_.empty() || history_.back() != text) history_.push_back(std::move(text));
  }
  Reap();
}

bool DoorProcess::WaitUntil(const std::function<bool()>& done, double seconds) {
  const double until = Now() + seconds;
  for (;;) {
    if (done()) return true;
    if (Now() >= until) return false;
    Pump(0.02);
  }
}

bool DoorProcess::WaitForScreen(std::string_view text, double seconds) {
  return WaitUntil([&] { return screen_.Shows(text); }, seconds);
}

bool DoorProcess::Seen(std::string_view text) const {
  for (const auto& h : history_)
    if (h.find(text) != std::string::npos) return true;
  return false;
}

int DoorProcess::WaitExit(double seconds) {
  // On timeout the child is killed and waited for blockingly, and -1 is returned.
  WaitUntil([this] { return exited_; }, seconds);
  if (!exited_) {
    kill(pid_, SIGKILL);
    rusage usage{};
    wait4(pid_, nullptr, 0, &usage);
    peak_memory_kb_ = usage.ru_maxrss;
    exited_ = true;
    return -1;
  }
  // Drains any output written just before the exit.
  Pump(0);  // what it wrote last
  return status_;
}

void DoorProcess::Type(std::string_view keys) {
  if (master_ >= 0) (void)!write(master_, keys.data(), keys.size());
}

void DoorProcess::HangUp() {
  // With master_ at -1, Type and Resize become no-ops and Pump only sleeps and reaps.
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void DoorProcess::Resize(int rows, int cols) {
  if (master_ < 0) return;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the door's terminal tells it with SIGWINCH
  // The emulator is resized too, so Text and Shows use the new size.
  screen_.Resize(rows, cols);
}

}  // namespace cs::blackbox
