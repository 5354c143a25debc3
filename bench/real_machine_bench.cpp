// The door on the real machine: what waiting costs, how fast a text file streams to the caller
// over a network serial port, and how much memory a waiting door holds.
//
//   bench_real_machine idle [SECONDS]    a prompt and a dial answer waited for, SECONDS each
//                                        (default 60): CPU share of one core, resident memory
//   bench_real_machine stream [BYTES]    an ANSI file of BYTES (default 1 MB) shown to the
//                                        caller over loopback RFC 2217, beside a plain socket
//                                        copy of the same bytes
//   bench_real_machine door [SECONDS]    the built door itself (headless, in the sample folder,
//                                        COM1 served by the built simulator): CPU and resident
//                                        memory while it waits at a prompt and for a dial
//
// In the first two the far end is the modem simulator's RFC 2217 server on its own thread and
// the door's own thread is what is measured.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gensio/gensio.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "door/base/door.h"
#include "door/console/input.h"
#include "door/console/text_file.h"
#include "door/modem/modem.h"
#include "platform/posix/poller.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/terminal_console.h"
#include "platform/serial/gensio_loop.h"
#include "platform/serial/gensio_port.h"
#include "tools/modemsim/line_server.h"

namespace {

using cs::posix::MonotonicSeconds;

// The far end: takes what the door sends and counts it; answers ENTER once `expect` bytes came
// (the text file's wait ends), and nothing otherwise (a prompt or a dial waits in vain).
class SinkLine : public cs::modemsim::SimLine {
 public:
  void Advance(double) override {}
  void FromDte(std::string_view bytes) override {
    received += bytes.size();
    if (expect > 0 && received >= expect && done_at == 0) {
      done_at = MonotonicSeconds();
      reply_ = "\r";
    }
  }
  std::string TakeToDte() override { return std::exchange(reply_, {}); }
  void SetDtr(bool) override {}
  std::uint8_t ModemLines() override { return 0x80 | 0x20 | 0x10; }

  std::atomic<std::size_t> received{0};
  std::size_t expect = 0;
  std::atomic<double> done_at{0};

 private:
  std::string reply_;
};

struct FarEnd {
  SinkLine line;
  cs::modemsim::EventLog log;
  cs::modemsim::LineServer server{line, log};
  std::atomic<bool> stop{false};
  std::thread thread;
  FarEnd() {
    std::string error;
    if (!server.Listen(0, &error)) {
      std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
      std::exit(1);
    }
    thread = std::thread([this] { server.Run([this] { return stop.load(); }); });
  }
  ~FarEnd() {
    stop = true;
    thread.join();
  }
};

// The real machine, headless, with COM1 at the far end.
struct RealDoor {
  cs::serial::GensioLoop loop;
  cs::TextScreen screen;
  cs::posix::PosixClock clock{&loop};
  cs::posix::TerminalConsole console{screen, &loop};
  std::string url;
  cs::serial::GensioSerialPort port{loop, [this](const char* name) -> const char* {
                                      return std::string(name) == "CS_COM1" ? url.c_str() : nullptr;
                                    }};
  cs::Machine machine{clock, console, screen, port, nullptr};
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "cs-bench";
  std::unique_ptr<cs::Door> door;

  explicit RealDoor(int tcp_port) {
    url = "rfc2217://127.0.0.1:" + std::to_string(tcp_port);
    clock.idle = [this] { console.Service(); };
    std::filesystem::create_directories(dir);
    door = std::make_unique<cs::Door>(machine, dir);
    door->drop.AnsiFlag = 1;
    door->drop.ComPort = 1;
    if (!port.Open(cs::PortSettings{})) {
      std::fprintf(stderr, "cannot open the port: %s\n", port.LastError().c_str());
      std::exit(1);
    }
    port.SetCarrierWatch(cs::CarrierWatchMode::GiveUp);
    door->session.PortOpened = true;
  }
};

double ThreadCpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

template <typename F>
void MeasureWait(const char* what, F wait) {
  const double wall0 = MonotonicSeconds();
  const double cpu0 = ThreadCpuSeconds();
  wait();
  const double wall = MonotonicSeconds() - wall0;
  const double cpu = ThreadCpuSeconds() - cpu0;
  std::printf("%-34s %6.1f s waited, %.3f s CPU: %.3f%% of one core (limit 1%%)\n", what, wall, cpu,
              100.0 * cpu / wall);
}

int Idle(int seconds) {
  setenv("CS_HEADLESS", "1", 1);
  FarEnd far;
  RealDoor rd(far.server.Port());
  cs::Door& door = *rd.door;
  MeasureWait("waiting at a prompt", [&] {
    door.InactivityLimit = seconds;
    cs::PromptKey(door, cs::Colour::LightGrey, cs::Colour::Black,
                  "Do you wish to continue? (Y/n):", "YN", cs::PromptEnd::NewLine);
  });
  MeasureWait("waiting for the answer to a dial",
              [&] { cs::ModemCommand(door, "ATDT5551234", seconds); });
  std::printf("%-34s %6ld kB resident now, %ld kB at most (limit 16384 kB)\n",
              "memory of the waiting door", StatusKb("VmRSS:"), StatusKb("VmHWM:"));
  return 0;
}

std::string AnsiFile(std::size_t bytes) {
  // Colour changes, box drawing and plain text, as ANSI art files are made of.
  const std::string line =
      "\x1b[1;33;44m\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb\x1b[0m The Sample Board \x1b[36m"
      "\xb0\xb1\xb2\xdb\x1b[0;35m welcome, caller \x1b[5;31mNEW\x1b[0m files: 42\r\n";
  std::string out;
  while (out.size() < bytes) out += line;
  out.resize(bytes);
  return out;
}

// A reader on loopback that counts what arrives; `done_at` when `expect` bytes came.
struct CountingReader {
  int listen_fd = -1;
  int port = 0;
  std::size_t expect;
  std::atomic<double> done_at{0};
  std::thread thread;

  explicit CountingReader(std::size_t bytes) : expect(bytes) {
    listen_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listen_fd, 1);
    socklen_t len = sizeof addr;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread = std::thread([this] {
      const int fd = accept(listen_fd, nullptr, nullptr);
      std::size_t got = 0;
      static char buf[65536];
      while (got < expect) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      done_at = MonotonicSeconds();
      close(fd);
    });
  }
  // Waits until the reader has everything (or the sender went away).
  void Wait() {
    if (thread.joinable()) thread.join();
  }
  ~CountingReader() {
    Wait();
    close(listen_fd);
  }
};

// A plain socket copy of the same bytes.
double PlainSocketSeconds(const std::string& bytes) {
  CountingReader reader(bytes.size());
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(reader.port));
  connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const double start = MonotonicSeconds();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, 0);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  close(fd);
  reader.Wait();
  return reader.done_at - start;
}

// The same bytes through gensio to a plain reader: over plain TCP as the port writes them, or
// through gensio's own telnet layer (`stack`), which the port does not use (it escapes whole
// runs itself), for comparison.
double GensioSeconds(const std::string& bytes, const std::string& stack) {
  CountingReader reader(bytes.size());
  cs::serial::GensioLoop loop;
  gensio* io = nullptr;
  const std::string stack_text = stack + "tcp,127.0.0.1," + std::to_string(reader.port);
  if (str_to_gensio(stack_text.c_str(), loop.Os(), nullptr, nullptr, &io) != 0 ||
      gensio_open_s(io) != 0)
    return 1e9;
  const double start = MonotonicSeconds();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    gensiods count = 0;
    if (gensio_write(io, &count, bytes.data() + sent,
                     std::min<std::size_t>(65536, bytes.size() - sent), nullptr) != 0)
      break;
    sent += count;
    if (count == 0) loop.Wait(0.001);
  }
  reader.Wait();
  const double seconds = reader.done_at - start;
  gensio_close_s(io);
  gensio_free(io);
  return seconds;
}

int Stream(std::size_t size) {
  setenv("CS_HEADLESS", "1", 1);
  const std::string file = AnsiFile(size);
  const auto path = std::filesystem::temp_directory_path() / "cs-bench-art.ans";
  std::ofstream(path, std::ios::binary) << file;

  double best_door = 1e9, best_port = 1e9, best_plain = 1e9, best_tcp = 1e9, best_telnet = 1e9;
  for (int round = 0; round < 5; ++round) {
    best_plain = std::min(best_plain, PlainSocketSeconds(file));
    best_tcp = std::min(best_tcp, GensioSeconds(file, ""));
    best_telnet = std::min(best_telnet, GensioSeconds(file, "telnet(writebuf=65536),"));
    {
      FarEnd far;
      RealDoor rd(far.server.Port());
      // The serial port: the bytes as the door transmits them to the caller.
      far.line.expect = far.line.received + file.size();
      const double start = MonotonicSeconds();
      rd.port.SendString(file);
      while (far.line.done_at == 0 && MonotonicSeconds() - start < 60) rd.port.Available();
      if (far.line.done_at > 0) best_port = std::min(best_port, far.line.done_at - start);
    }
    if (round < 2) {
      FarEnd far;
      RealDoor rd(far.server.Port());
      // The whole text display: the file sent to the caller and interpreted on the local
      // screen, until the far end has every byte.
      far.line.expect = far.line.received + file.size();
      const double start = MonotonicSeconds();
      cs::ShowTextFile(*rd.door, path);
      if (far.line.done_at > 0) best_door = std::min(best_door, far.line.done_at - start);
    }
  }
  const double mb = static_cast<double>(size) / 1e6;
  std::printf("%-46s %8.1f MB/s\n", "plain socket copy", mb / best_plain);
  std::printf("%-46s %8.1f MB/s (%.2f of the plain copy)\n", "gensio, plain TCP", mb / best_tcp,
              best_plain / best_tcp);
  std::printf("%-46s %8.1f MB/s (%.2f of the plain copy)\n",
              "gensio's own telnet layer (unused), alone", mb / best_telnet,
              best_plain / best_telnet);
  std::printf("%-46s %8.1f MB/s (%.2f of the plain copy; at least 0.5)\n",
              "to the caller through the port, RFC 2217", mb / best_port, best_plain / best_port);
  std::printf("%-46s %8.1f MB/s (%.3f of the plain copy)\n",
              "text file display (with the local screen)", mb / best_door, best_plain / best_door);
  std::filesystem::remove(path);
  return 0;
}

// --- the built door, as a process ---

pid_t Spawn(const std::vector<std::string>& args, const std::string& dir,
            const std::vector<std::string>& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setsid();
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitForText(const std::filesystem::path& p, const std::string& text, double seconds) {
  const double until = MonotonicSeconds() + seconds;
  while (MonotonicSeconds() < until) {
    if (ReadText(p).find(text) != std::string::npos) return true;
    usleep(50000);
  }
  return false;
}

// CPU seconds used so far by a process (user and system), and its resident memory in kB.
double ProcessCpuSeconds(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const auto close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream in(stat.substr(close_paren + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessKb(pid_t pid, const char* field) {
  std::istringstream in(ReadText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

void MeasureProcess(const char* what, pid_t pid, int seconds) {
  const double cpu0 = ProcessCpuSeconds(pid);
  const double wall0 = MonotonicSeconds();
  usleep(static_cast<useconds_t>(seconds) * 1000000u);
  const double cpu = ProcessCpuSeconds(pid) - cpu0;
  const double wall = MonotonicSeconds() - wall0;
  std::printf(
      "%-40s %5.1f s, %.2f s CPU: %.3f%% of one core (limit 1%%); %ld kB resident, "
      "%ld kB at most (limit 16384 kB)\n",
      what, wall, cpu, 100.0 * cpu / wall, ProcessKb(pid, "VmRSS:"), ProcessKb(pid, "VmHWM:"));
}

int Door(int seconds) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cs-bench-door";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "bbs");
  if (std::system((std::string(CS_MAKE_SAMPLE_BINARY) + " " + (dir / "bbs").string() +
                   " --remote >/dev/null")
                      .c_str()) != 0)
    return 1;
  struct Phase {
    const char* what;
    std::vector<std::string> sim_args;
    const char* waiting_for;  // in the simulator's files once the door waits
    const char* file;
  };
  const int hold = seconds + 30;
  const Phase phases[] = {
      // The welcome file is answered; the first question then waits for the caller.
      {"the door waiting at a prompt",
       {"--answer", "Press ENTER when you are ready.=>\\r", "--answer-delay", "0.5"},
       "Do you want to continue? (Y/n)",
       "caller"},
      // The whole briefing goes by; the modem then never answers the dial.
      {"the door waiting for a dial's answer",
       {"--usual-caller", "--dial", "silence"},
       "dial T555-1234",
       "events"},
  };
  for (const Phase& ph : phases) {
    std::filesystem::remove(dir / "port");
    std::filesystem::remove(dir / "events");
    std::filesystem::remove(dir / "caller");
    std::vector<std::string> sim = {CS_MODEMSIM_BINARY,
                                    "--port",
                                    "0",
                                    "--port-file",
                                    (dir / "port").string(),
                                    "--log",
                                    (dir / "events").string(),
                                    "--caller-screen",
                                    (dir / "caller").string()};
    sim.insert(sim.end(), ph.sim_args.begin(), ph.sim_args.end());
    const pid_t sim_pid = Spawn(sim, "", {});
    if (!WaitForText(dir / "port", "\n", 10)) return 1;
    const std::string port = ReadText(dir / "port");
    const pid_t door_pid =
        Spawn({CS_DOOR_BINARY}, (dir / "bbs").string(),
              {"CS_HEADLESS=1", "CS_COM1=rfc2217://127.0.0.1:" + port.substr(0, port.find('\n'))});
    if (WaitForText(dir / ph.file, ph.waiting_for, 120))
      MeasureProcess(ph.what, door_pid, std::min(seconds, hold));
    else
      std::printf("%s: the door never got there\n", ph.what);
    kill(door_pid, SIGKILL);
    kill(sim_pid, SIGTERM);
    waitpid(door_pid, nullptr, 0);
    waitpid(sim_pid, nullptr, 0);
    // The sample folder again, as the BBS would leave it for the next caller.
    std::system(
        (std::string(CS_MAKE_SAMPLE_BINARY) + " " + (dir / "bbs").string() + " --remote >/dev/null")
            .c_str());
    std::filesystem::remove(dir / "bbs" / "cs.log");
  }
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "idle") return Idle(argc > 2 ? std::atoi(argv[2]) : 60);
  if (mode == "door") return Door(argc > 2 ? std::atoi(argv[2]) : 60);
  if (mode == "stream")
    return Stream(argc > 2 ? static_cast<std::size_t>(std::atol(argv[2])) : 1000000);
  std::fprintf(stderr,
               "usage: bench_real_machine idle [SECONDS] | stream [BYTES] | door [SECONDS]\n");
  return 2;
}
