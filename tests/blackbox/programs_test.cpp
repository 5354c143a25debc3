// The built programs from the outside: --help and --version, the set-up check's exit status,
// and the door reaching the simulated modem through ser2net (the RFC 2217 server sysops put
// in front of their serial ports) serving a pseudo-terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/blackbox/board.h"

extern char** environ;

namespace cs::blackbox {
namespace {

struct ProgramRun {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs a program to its end (at most `seconds`) in `folder`, with no CS_ variables from this
// environment and `env` added.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const fs::path& folder, const std::map<std::string, std::string>& env = {},
                      double seconds = 30) {
  const fs::path out_file = folder / ".program-output";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("CS_", 0) == 0) names.emplace_back(*e, std::strchr(*e, '=') - *e);
    for (const auto& n : names) unsetenv(n.c_str());
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun r;
  const double until = Now() + seconds;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return r;
    }
    usleep(20000);
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  std::ifstream in(out_file, std::ios::binary);
  r.output.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(out_file);
  return r;
}

struct ProgramCase {
  const char* name;  // as --version names it
  const char* binary;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class StandardOptions : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(StandardOptions, HelpAndVersionPrintAndEndWithStatusZero) {
  const ProgramCase& c = GetParam();
  TempFolder folder;
  const ProgramRun version = RunProgram(c.binary, {"--version"}, folder.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output,
            std::string(c.name) + " (Call-Sentinel) " + std::string(kPackageVersion) + "\n");
  const ProgramRun help = RunProgram(c.binary, {"--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
  // Nothing ran: the door did not start a session (which would have made cs.log).
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(Programs, StandardOptions,
                         ::testing::Values(ProgramCase{"cs", CS_DOOR_BINARY},
                                           ProgramCase{"cscfg", CS_EDITOR_BINARY},
                                           ProgramCase{"cs-modemsim", CS_MODEMSIM_BINARY},
                                           ProgramCase{"cs-show-record", CS_SHOW_RECORD_BINARY}),
                         [](const auto& p) {
                           std::string n = p.param.name;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

// The record viewer tells a file that is not there from one that is not a record, in its
// installed name's words when started by it.
TEST(ShowRecordProgram, AMissingFileIsNamedAsMissing) {
  TempFolder folder;
  folder.Write("SHORT.BBS", std::string(100, '\0'));
  const fs::path installed = folder / "cs-show-record";
  fs::create_symlink(CS_SHOW_RECORD_BINARY, installed);
  const ProgramRun missing = RunProgram(installed.string(), {"NOTHERE.BBS"}, folder.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "cs-show-record: NOTHERE.BBS: no such file\n");
  const ProgramRun shorter = RunProgram(installed.string(), {"SHORT.BBS"}, folder.path());
  EXPECT_EQ(shorter.status, 1);
  EXPECT_EQ(shorter.output,
            "cs-show-record: SHORT.BBS is not an EXITINFO.BBS (100 bytes; one holds at least "
            "476)\n");
}

// The board with its user base and a welcome file in the folder.
Settings BoardWithUserBase() {
  Settings s = BoardSettings();
  s[Setting::UsersBbsPath] = "users.bbs";
  s[Setting::WelcomeFile] = "cswelcum";
  return s;
}

void LayOut(const TempFolder& bbs, const std::string& line5) {
  bbs.Write("CS.CFG", CfgBytes(BoardWithUserBase()));
  bbs.Write("DORINFO1.DEF", DorinfoBytes(line5));
  bbs.Write("EXITINFO.BBS", ExitInfoBytes());
  bbs.Write("USERS.BBS", std::string(158, '\0'));
  bbs.Write("CSWELCUM.ASC", "Welcome\r\n");
}

// The check's exit status tells a script whether a session could run.
TEST(SetUpCheckProgram, EndsWithStatusOneWhenThePortWouldStopASession) {
  TempFolder bbs;
  LayOut(bbs, "2400 BAUD,N,8,1");
  const ProgramRun r =
      RunProgram(CS_DOOR_BINARY, {"--check"}, bbs.path(), {{"CS_COM2", "/dev/cs-no-such-tty"}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("FAIL  COM2: COM2 (/dev/cs-no-such-tty): /dev/cs-no-such-tty does "
                          "not exist"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("A session would stop here: 1 problem, 0 warnings."), std::string::npos)
      << r.output;
  EXPECT_FALSE(bbs.Exists("cs.log"));
}

// ser2net from Debian, started on 127.0.0.1 with a configuration of its own: one RFC 2217
// port in front of `device`.
class Ser2Net {
 public:
  Ser2Net(const fs::path& dir, const fs::path& device) {
    port_ = FreePort();
    const fs::path config = dir / "ser2net.yaml";
    std::ofstream(config) << "%YAML 1.1\n---\n"
                          << "connection: &door\n"
                          << "    accepter: telnet(rfc2217),tcp,127.0.0.1," << port_ << "\n"
                          << "    connector: serialdev," << device.string() << ",9600n81,local\n"
                          << "    options:\n"
                          << "      kickolduser: true\n";
    pid_ = fork();
    if (pid_ == 0) {
      const int out = ::open((dir / "ser2net-output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      const std::string pid_file = (dir / "ser2net.pid").string();
      execl(kProgram, kProgram, "-n", "-u", "-c", config.c_str(), "-P", pid_file.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it accepts connections.
    const double until = Now() + 10;
    while (Now() < until && !Accepts()) usleep(50000);
  }
  ~Ser2Net() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const double until = Now() + 3;
    while (Now() < until)
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Ser2Net(const Ser2Net&) = delete;
  Ser2Net& operator=(const Ser2Net&) = delete;

  std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
  bool Accepts() const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port_);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
  }

  static constexpr const char* kProgram = "/usr/sbin/ser2net";

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
  }
  int port_ = 0;
  pid_t pid_ = -1;
};

// As much of a session as a pseudo-terminal can carry: ser2net confirms the line's settings
// but leaves DTR unanswered and reports no carrier (a pseudo-terminal has no modem lines). The
// door is told that DTR cannot be trusted and carries on: the line is set to the drop file's
// speed and format, and modem commands and results pass both ways (the set-up check's
// initialisation). With no carrier the modem is in command mode, so the door sends it none of
// the caller's text: the session ends as a lost carrier before the welcome file goes out.
TEST(Ser2NetLine, TheDoorReachesTheModemThroughSer2netServingAPseudoTerminal) {
  ASSERT_EQ(access(Ser2Net::kProgram, X_OK), 0) << "ser2net is not installed (tools/setup.sh)";
  TempFolder bbs, work;
  LayOut(bbs, "2400 BAUD,N,8,1");
  // A welcome file with every byte value: all but LF on its first line, LF as its line end.
  std::string all_bytes;
  for (int b = 0; b < 256; ++b)
    if (b != '\n') all_bytes += static_cast<char>(b);
  bbs.Write("CSWELCUM.ASC", all_bytes + "\r\n");

  const fs::path device = work / "modem";
  ModemSimProcess sim(work.path(), {"--pty", device.string(), "--no-call", "--capture",
                                    (work / "capture").string()});
  ASSERT_TRUE(fs::exists(device)) << sim.Output();
  Ser2Net server(work.path(), device);
  ASSERT_TRUE(server.Accepts()) << work.Read("ser2net-output");
  const std::map<std::string, std::string> env{{"CS_COM2", server.Url()}};

  // The set-up check: modem commands and results both ways, and the DTR decision told.
  const ProgramRun check = RunProgram(CS_DOOR_BINARY, {"--check", "--modem"}, bbs.path(), env);
  EXPECT_EQ(check.status, 0) << check.output;
  for (const char* line :
       {"ok    COM2: rfc2217://127.0.0.1:", " opens at 2400 bps as the drop file asks\n",
        "WARN  COM2: COM2 (rfc2217://127.0.0.1:", "gave no answer to DTR: DTR cannot be trusted",
        "ok    COM2: the modem answered the initialisation: \"AT&D3&C1Q0V1E0S7=50M1   OK\"\n"})
    EXPECT_NE(check.output.find(line), std::string::npos) << line << "\n" << check.output;
  EXPECT_TRUE(sim.HasEvent("modem AT&D3&C1Q0V1E0S7=50M1")) << sim.Output();

  // The door: told once that DTR cannot be trusted, it carries on with the session.
  DoorProcess door(bbs.path(), env);
  EXPECT_TRUE(door.WaitForScreen("DTR cannot be trusted on this port", 20)) << door.Screen().Text();
  EXPECT_EQ(door.WaitExit(60), 0) << door.Screen().Text();
  const std::string log = bbs.Read("cs.log");
  EXPECT_NE(log.find(" CS SESSION START, "), std::string::npos) << log;
  EXPECT_EQ(log.find("  Welcome file sent.\r\n"), std::string::npos) << log;
  // The pseudo-terminal has no carrier to report, so the session ends before any caller text.
  EXPECT_NE(log.find("  CARRIER LOST! Abnormal exit at "), std::string::npos) << log;

  // The line was set to the drop file's speed through ser2net (ser2net starts it at 9600). A
  // pseudo-terminal keeps no word length or parity of its own, so those cannot be shown here.
  const auto events = sim.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "baud 2400"), events.end())
      << ::testing::PrintToString(events);
  // Nothing of the welcome file reached the modem: the door saw no carrier.
  const std::string received = work.Read("capture");
  EXPECT_EQ(received.find(all_bytes.substr(32, 16)), std::string::npos)
      << ::testing::PrintToString(received);
}

}  // namespace
}  // namespace cs::blackbox
