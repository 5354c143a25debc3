// cs-modemsim: serves a simulated line over RFC 2217 on 127.0.0.1, so the real door can run
// end to end without a modem: CS_COM1=rfc2217://127.0.0.1:PORT. With --pty it serves a
// pseudo-terminal instead, for programs that open serial devices (ser2net).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/command_line.h"
#include "tools/modemsim/caller_pty.h"
#include "tools/modemsim/line_server.h"
#include "tools/modemsim/modem_line.h"
#include "tools/modemsim/pty_server.h"
#include "tools/modemsim/scenario.h"

namespace {

using cs::modemsim::EventLog;
using cs::modemsim::Scenario;
using cs::modemsim::SimLine;

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Where the events go: standard error, or the file the scenario names (nullptr, said, when it
// cannot be written).
std::FILE* OpenLog(const Scenario& sc, const char* me) {
  if (sc.log_path.empty()) return stderr;
  std::FILE* log_file = std::fopen(sc.log_path.c_str(), "w");
  if (!log_file)
    std::fprintf(stderr, "%s: cannot write %s: %s\n", me, sc.log_path.c_str(),
                 std::strerror(errno));
  return log_file;
}

// Be the caller: a person's terminal program on a pseudo-terminal is the caller's terminal.
// Returns the exit status when it cannot be, 0 when it is.
int AttachCallerTerminal(SimLine& line, cs::modemsim::CallerPty& caller_pty, const Scenario& sc,
                         const char* me) {
  auto* modem_line = dynamic_cast<cs::modemsim::ModemLine*>(&line);
  if (!modem_line) {
    std::fprintf(stderr, "%s: --caller-pty needs the modem line\n", me);
    return 2;
  }
  std::string error;
  if (!caller_pty.Open(sc.caller_pty, &error)) {
    std::fprintf(stderr, "%s: %s\n", me, error.c_str());
    return 1;
  }
  modem_line->AttachCallerTerminal(&caller_pty);
  std::printf("%s: the caller's terminal is %s (open %s with picocom, minicom or tio)\n", me,
              caller_pty.Device().c_str(), sc.caller_pty.c_str());
  std::fflush(stdout);
  return 0;
}

// The port file tells a waiting script that the line is served, and on which TCP port (0: a
// pseudo-terminal, no TCP port).
void WritePortFile(const Scenario& sc, int port) {
  if (sc.port_file.empty()) return;
  if (std::FILE* f = std::fopen(sc.port_file.c_str(), "w")) {
    std::fprintf(f, "%d\n", port);
    std::fclose(f);
  }
}

int ServePty(SimLine& served, EventLog& log, const Scenario& sc, const char* me) {
  cs::modemsim::PtyServer pty(served, log);
  std::string error;
  if (!pty.Open(sc.pty_link, &error)) {
    std::fprintf(stderr, "%s: %s\n", me, error.c_str());
    return 1;
  }
  std::printf("%s serving %s (linked as %s)\n", me, pty.Device().c_str(), sc.pty_link.c_str());
  std::fflush(stdout);
  WritePortFile(sc, 0);
  pty.Run([&] { return g_stop != 0; });
  log.Line("server stops");
  return 0;
}

int ServeNetwork(SimLine& served, EventLog& log, const Scenario& sc, const char* me) {
  cs::modemsim::LineServer server(served, log, sc.faults);
  std::string error;
  if (!server.Listen(sc.port, &error)) {
    std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%d: %s\n", me, sc.port, error.c_str());
    return 1;
  }
  WritePortFile(sc, server.Port());
  std::printf("%s listening on 127.0.0.1:%d (set CS_COM1=rfc2217://127.0.0.1:%d)\n", me,
              server.Port(), server.Port());
  std::fflush(stdout);
  server.Run([&] { return g_stop != 0 || (sc.once && server.ConnectionsEnded() > 0); });
  log.Line("server stops");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (cs::AnswerStandardOptions(argc, argv, "cs-modemsim", cs::modemsim::kUsage)) return 0;
  const std::string name = cs::ProgramName(argv[0], "cs-modemsim");
  const char* me = name.c_str();
  Scenario sc;
  std::string error;
  if (!cs::modemsim::ParseScenario(argc, argv, &sc, &error)) {
    std::fprintf(stderr, "%s: %s\n\n%s", me, error.c_str(), cs::modemsim::kUsage);
    return 2;
  }
  if (sc.help) {
    std::fputs(cs::modemsim::kUsage, stdout);
    return 0;
  }
  std::FILE* log_file = OpenLog(sc, me);
  if (!log_file) return 1;
  EventLog log(log_file);
  std::unique_ptr<SimLine> line = cs::modemsim::MakeLine(sc, log);
  cs::modemsim::CallerPty caller_pty;
  if (!sc.caller_pty.empty()) {
    if (const int status = AttachCallerTerminal(*line, caller_pty, sc, me); status != 0)
      return status;
  }
  std::unique_ptr<cs::modemsim::CaptureLine> capture;
  if (!sc.capture_path.empty()) {
    std::FILE* f = std::fopen(sc.capture_path.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", me, sc.capture_path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    capture = std::make_unique<cs::modemsim::CaptureLine>(*line, f);
  }
  SimLine& served = capture ? static_cast<SimLine&>(*capture) : *line;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!sc.pty_link.empty()) return ServePty(served, log, sc, me);
  return ServeNetwork(served, log, sc, me);
}
