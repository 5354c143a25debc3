#pragma once

// Runs the built programs for real: the modem simulator server as a child process, and the
// door under a pseudo-terminal whose output a terminal emulator (libvterm) turns into the
// sysop's screen. Everything waits real time, bounded.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/log_lines.h"

struct VTerm;
struct VTermScreen;

namespace cs::blackbox {

namespace fs = std::filesystem;

double Now();

using testing::LogLines;

// The sysop's terminal: a UTF-8 terminal emulator of the given size.
class VtScreen {
 public:
  VtScreen(int rows, int cols);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int cols);
  // One row (1-based) as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  std::string Text() const;
  // The text is on the screen, on one row or running on over full rows.
  bool Shows(std::string_view text) const;

  struct CellLook {
    char32_t ch = ' ';
    int fg = -1;  // palette index, -1 for the default colour
    int bg = -1;
    bool bold = false;
    bool blink = false;
  };
  CellLook At(int row, int col) const;

  // Answers the emulator sends back to the program (status reports).
  std::function<void(std::string_view)> reply;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
};

// The modem simulator server, started with `args` (its port, event log and caller-screen
// files are chosen here, in `dir`).
class ModemSimProcess {
 public:
  ModemSimProcess(const fs::path& dir, std::vector<std::string> args);
  ModemSimProcess(const std::string& program, const fs::path& dir, std::vector<std::string> args);
  ~ModemSimProcess();
  ModemSimProcess(const ModemSimProcess&) = delete;
  ModemSimProcess& operator=(const ModemSimProcess&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Events() const;
  bool HasEvent(const std::string& line) const;
  bool WaitForEvent(const std::string& line, double seconds) const;
  std::string CallerScreen() const;
  std::string Output() const;  // what the server printed

 private:
  void Start(const std::string& program, std::vector<std::string> args);
  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The door, started in `folder` with `env` added to the environment. Under a pseudo-terminal
// of rows x cols, or headless (no terminal at all: standard input from /dev/null, output to a
// file) when rows is 0.
class DoorProcess {
 public:
  DoorProcess(const fs::path& folder, const std::map<std::string, std::string>& env, int rows = 25,
              int cols = 80);
  // Another built program (the editor) the same way. With `unprivileged` a test running as
  // root starts it as the user nobody, so the folder's permissions hold for it.
  DoorProcess(const std::string& program, const fs::path& folder,
              const std::map<std::string, std::string>& env, int rows = 25, int cols = 80,
              bool unprivileged = false);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Reads the terminal until `done` holds or `seconds` passed; returns `done`'s last value.
  bool WaitUntil(const std::function<bool()>& done, double seconds);
  bool WaitForScreen(std::string_view text, double seconds);
  // The text was on the sysop's screen at some moment.
  bool Seen(std::string_view text) const;
  // Waits for the door to end: its exit status, or -1 when it did not end in time (it is then
  // killed) or ended by a signal.
  int WaitExit(double seconds);
  bool Running() const { return pid_ > 0 && !exited_; }
  pid_t Pid() const { return pid_; }
  // The most memory the door held at once (resident, in KiB), known once it has ended.
  long PeakMemoryKb() const { return peak_memory_kb_; }
  void Type(std::string_view keys);
  void Resize(int rows, int cols);
  // Closes the terminal's far end, as a hung-up line or a closed ssh session does (the program
  // leads its session on the pseudo-terminal, so the kernel sends it SIGHUP).
  void HangUp();

  VtScreen& Screen() { return screen_; }
  // Everything the door wrote to its terminal (or its output file when headless).
  const std::string& Output() const { return output_; }

 private:
  void Pump(double seconds);
  void Reap();

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int status_ = -1;
  long peak_memory_kb_ = 0;
  VtScreen screen_;
  std::string output_;
  std::vector<std::string> history_;
  fs::path output_file_;
};

}  // namespace cs::blackbox
