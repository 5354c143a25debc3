// The set-up check on sample folders: a good one passes, and each planted fault is found and
// told on its own line; nothing in the folder changes.
#include "door/check/set_up_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_modem.h"
#include "tests/support/bbs_folder.h"

namespace cs::check {
namespace {

using cs::testing::CfgBytes;
using cs::testing::DorinfoBytes;
using cs::testing::ExitInfoBytes;
using cs::testing::TempFolder;
namespace fs = std::filesystem;

// Default settings with the BBS files under c:\ra, which LayOut creates as the folder's ra/
// subfolder.
Settings GoodSettings() {
  Settings s = Settings::Defaults();
  s[Setting::DropFilePath] = "c:\\ra\\dorinfo1.def";
  s[Setting::UsersBbsPath] = "c:\\ra\\users.bbs";
  s[Setting::PhoneNumCtlPath] = "c:\\ra\\phonenum.ctl";
  s[Setting::WelcomeFile] = "cswelcum";
  return s;
}

// A door folder with the BBS's files in its ra/ folder (drive C: is the door's folder).
void LayOut(const TempFolder& f, const Settings& s = GoodSettings()) {
  fs::create_directories(f / "ra");
  f.Write("CS.CFG", CfgBytes(s));
  f.Write("ra/DORINFO1.DEF", DorinfoBytes());
  f.Write("ra/EXITINFO.BBS", ExitInfoBytes(1493));
  f.Write("ra/USERS.BBS", std::string(std::size_t{2} * 158, '\0'));
  f.Write("CSWELCUM.ASC", "Welcome\r\n");
  f.Write("cs.log", "");
}

// A probe result for a port that opened, received the initialisation and answered OK.
PortProbe WorkingPort() {
  PortProbe p;
  p.opened = true;
  p.init_sent = true;
  p.modem_answer = "\r\nOK\r\n";
  p.device = "/dev/ttyS1";
  return p;
}

// The case's plant edits the good layout; verdict, subject and a piece of text identify the one
// finding expected; port and modem decide what the stubbed probe returns and whether an
// initialisation is asked for.
struct FaultCase {
  const char* name;
  std::function<void(const TempFolder&)> plant;
  Verdict verdict;
  std::string subject;
  std::string text;  // a part of the finding's text
  PortProbe port = WorkingPort();
  ModemInit modem = ModemInit::Skip;
  int findings = 1;  // warnings and problems found in all
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

Settings With(Setting id, const std::string& value) {
  Settings s = GoodSettings();
  s[id] = value;
  return s;
}

class SetUpCheck : public ::testing::TestWithParam<FaultCase> {
 protected:
  // The stub probe records every port set-up and the initialisation string (empty when
  // ModemInit::Skip), then returns the given result with init_sent cleared when no initialisation
  // was asked for, so the report cannot claim an answer to a command never sent.
  Report Run(const TempFolder& f, const PortProbe& port, ModemInit modem = ModemInit::Skip) {
    CheckInput in;
    in.folder = f.path();
    in.modem = modem == ModemInit::Send;
    in.probe = [&](const PortSettings& s, ModemInit send_init, const std::string& init) {
      probed.push_back(s);
      inits.push_back(send_init == ModemInit::Send ? init : "");
      PortProbe p = port;
      if (send_init == ModemInit::Skip) p.init_sent = false;
      return p;
    };
    // The probe lambda holds port by reference, so it is valid only while RunSetUpCheck runs
    // within this call.
    return RunSetUpCheck(in);
  }
  std::vector<PortSettings> probed;
  std::vector<std::string> inits;
};

// Every file of a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) {
      out[e.path().string()] = {};
      continue;
    }
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().string()] = {std::string(std::istreambuf_iterator<char>(in), {}),
                              fs::last_write_time(e.path())};
  }
  return out;
}

// Everything a real session needs is in place, and the modem is asked for its initialisation.
TEST_F(SetUpCheck, AGoodFolderPassesAndNothingInItChanges) {
  TempFolder f;
  LayOut(f);
  // cs.log is removed first, so that the snapshot comparison also catches the check creating it.
  fs::remove(f / "cs.log");  // the check must not create it either
  const auto before = Snapshot(f.path());
  const Report r = Run(f, WorkingPort(), ModemInit::Send);
  EXPECT_TRUE(r.SessionCouldRun()) << FormatReport(r, f.path());
  EXPECT_EQ(r.Count(Verdict::Warn), 0) << FormatReport(r, f.path());
  EXPECT_EQ(Snapshot(f.path()), before);
  // The drop file's port, set up as the drop file says, with the door's initialisation.
  ASSERT_EQ(probed.size(), 1u);
  // COM2 and 2400 bps come from the DORINFO1.DEF that DorinfoBytes writes; the initialisation is
  // the door's own string, compared as written.
  EXPECT_EQ(probed[0].port, 2);
  EXPECT_EQ(probed[0].speed, 2400);
  EXPECT_EQ(probed[0].data_bits, 8);
  EXPECT_EQ(inits[0], "AT&D3&C1Q0V1E0S7=50M1");
  const std::string text = FormatReport(r, f.path());
  // Each piece must appear somewhere in the formatted report; 33 settings is the count CfgBytes
  // writes, and the 2 user records follow from the 316-byte USERS.BBS.
  for (const char* line :
       {"ok    CS.CFG: 33 settings read\n",
        "ok    cs.log: ", "will be created by the first session",
        "ok    drop file: c:\\ra\\dorinfo1.def (", "JOHN CALLER on COM2 at 2400 bps",
        "ok    EXITINFO.BBS: ", "1493 bytes, readable and writable", "ok    USERS.BBS: ",
        "2 user records", "note  PHONENUM.CTL: ", "ok    COM2: /dev/ttyS1 opens at 2400 bps",
        "ok    COM2: the modem answered the initialisation: \"OK\"",
        "A session can run here (0 warnings).\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// Each case plants one fault in a good folder and runs the check with the case's port and modem
// choice.
TEST_P(SetUpCheck, FindsThePlantedFault) {
  const FaultCase& c = GetParam();
  TempFolder f;
  LayOut(f);
  c.plant(f);
  const Report r = Run(f, c.port, c.modem);
  const std::string text = FormatReport(r, f.path());
  // A finding counts as the planted one only if its verdict and subject are equal and its text
  // contains the case's text.
  const auto found = std::find_if(r.findings.begin(), r.findings.end(), [&](const Finding& x) {
    return x.verdict == c.verdict && x.subject == c.subject &&
           x.text.find(c.text) != std::string::npos;
  });
  EXPECT_NE(found, r.findings.end()) << text;
  // A session could run exactly when the planted fault is a warning rather than a failure.
  EXPECT_EQ(r.SessionCouldRun(), c.verdict != Verdict::Fail) << text;
  // Only the planted fault is found.
  EXPECT_EQ(r.Count(Verdict::Fail) + r.Count(Verdict::Warn), c.findings) << text;
}

void Remove(const TempFolder& f, const char* name) { fs::remove_all(f / name); }

PortProbe PortThatFails() {
  PortProbe p;
  p.error = "COM2 (/dev/cs-none): /dev/cs-none does not exist";
  return p;
}
PortProbe PortWithWarning(const std::string& warning) {
  PortProbe p = WorkingPort();
  p.warning = warning;
  return p;
}
PortProbe ModemAnswering(const std::string& answer) {
  PortProbe p = WorkingPort();
  p.modem_answer = answer;
  return p;
}

// Cases whose plant does nothing change only the probe's result; findings is 1 unless given, and 2
// where a second file is lost with the first.
INSTANTIATE_TEST_SUITE_P(
    Faults, SetUpCheck,
    ::testing::Values(
        FaultCase{"cfg_missing", [](auto& f) { Remove(f, "CS.CFG"); }, Verdict::Fail, "CS.CFG",
                  "does not exist"},
        FaultCase{"cfg_ends_early",
                  [](auto& f) { f.Write("CS.CFG", "Your Name\r\nThe Board\r\n1000\r\n"); },
                  Verdict::Fail, "CS.CFG line 4 (DropFilePath)", "the file ends after line 3"},
        FaultCase{"cfg_dial_method_3",
                  [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::DialMethod, "3"))); },
                  Verdict::Warn, "CS.CFG line 17 (DialMethod)", "the door dials pulse"},
        FaultCase{"cfg_hour_not_an_hour",
                  [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::LdEndHour, "24"))); },
                  Verdict::Warn, "CS.CFG line 28 (LdEndHour)", "nor 25 for midnight"},
        FaultCase{
            "cfg_number_with_letters",
            [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::NewUserSecurity, "twenty"))); },
            Verdict::Warn, "CS.CFG line 9 (NewUserSecurity)", "the door reads 0"},
        FaultCase{"cfg_line_too_long",
                  // On the last line, so that no later line moves.
                  [](auto& f) {
                    // Fifty characters on the last line, seven past the limit of 43 that the
                    // expected finding names.
                    f.Write("CS.CFG", CfgBytes(With(Setting::XonXoff, "0" + std::string(49, ' '))));
                  },
                  Verdict::Warn, "CS.CFG line 33 (XonXoff)", "longer than 43 characters"},
        FaultCase{"cfg_unix_line_ends",
                  [](auto& f) {
                    std::string cfg = CfgBytes(GoodSettings());
                    // Removing every CR leaves LF-only line ends, which fails the whole file
                    // rather than one line.
                    std::erase(cfg, '\r');
                    f.Write("CS.CFG", cfg);
                  },
                  Verdict::Fail, "CS.CFG", "LF alone (Unix line ends); the door needs CR LF"},
        FaultCase{"cfg_locked_baud_no_speed",
                  [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::LockedBaud, "99999"))); },
                  Verdict::Warn, "CS.CFG line 21 (LockedBaud)", "not a speed a serial port"},
        FaultCase{"cfg_no_attempts",
                  [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::AttemptFailures, "0"))); },
                  Verdict::Warn, "CS.CFG line 14 (AttemptFailures)", "attempts are not limited"},
        FaultCase{
            "cfg_level_beyond_remote_access",
            [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::SysopSecurity, "99999"))); },
            Verdict::Warn, "CS.CFG line 3 (SysopSecurity)", "outside 0 to 65535"},
        FaultCase{"drop_file_not_dorinfo",
                  [](auto& f) {
                    // A drop file of another kind is refused outright, even though its folder
                    // exists.
                    f.Write("CS.CFG", CfgBytes(With(Setting::DropFilePath, "c:\\ra\\door.sys")));
                  },
                  Verdict::Fail, "drop file", "does not name a DORINFOx.DEF"},
        FaultCase{
            "drop_file_folder_missing",
            [](auto& f) {
              // The folder ra2 is never created by LayOut, so the path cannot be found.
              f.Write("CS.CFG", CfgBytes(With(Setting::DropFilePath, "c:\\ra2\\dorinfo1.def")));
            },
            // EXITINFO.BBS lies in the same missing folder.
            Verdict::Fail, "drop file", "does not exist (check the path in CS.CFG and CS_DRIVE_C)",
            WorkingPort(), ModemInit::Skip, 2},
        FaultCase{"linux_drop_file_folder_missing",
                  [](auto& f) {
                    // A Linux path is reported without the CS_DRIVE_C hint that the drive-letter
                    // case gets, and EXITINFO.BBS is then lost with it.
                    f.Write("CS.CFG",
                            CfgBytes(With(Setting::DropFilePath, "/srv/No/Such/dorinfo1.def")));
                  },
                  Verdict::Fail, "drop file",
                  "/srv/No/Such/dorinfo1.def: the folder /srv/No/Such does not exist (check the "
                  "path in CS.CFG)",
                  WorkingPort(), ModemInit::Skip, 2},
        FaultCase{"drop_file_short",
                  [](auto& f) { f.Write("ra/DORINFO1.DEF", "BBS\r\nSam\r\nSysop\r\nCOM2\r\n"); },
                  Verdict::Fail, "drop file", "line 5 is missing"},
        FaultCase{"exit_info_short",
                  [](auto& f) { f.Write("ra/EXITINFO.BBS", std::string(300, '\0')); },
                  Verdict::Fail, "EXITINFO.BBS", "is 300 bytes long"},
        FaultCase{"exit_info_far_too_long",
                  [](auto& f) { f.Write("ra/EXITINFO.BBS", std::string(70000, '\0')); },
                  Verdict::Fail, "EXITINFO.BBS", "far more than any record"},
        FaultCase{"exit_info_is_a_folder",
                  [](auto& f) {
                    // The file is replaced by a folder of the same name, so it exists but cannot
                    // be read.
                    Remove(f, "ra/EXITINFO.BBS");
                    fs::create_directory(f / "ra/EXITINFO.BBS");
                  },
                  Verdict::Fail, "EXITINFO.BBS", "cannot be read"},
        FaultCase{"users_missing", [](auto& f) { Remove(f, "ra/USERS.BBS"); }, Verdict::Fail,
                  "USERS.BBS", "UNABLE TO LOCATE USERS.BBS"},
        FaultCase{"users_odd_size", [](auto& f) { f.Write("ra/USERS.BBS", std::string(200, 'x')); },
                  Verdict::Warn, "USERS.BBS", "not a whole number of 158-byte records"},
        FaultCase{"welcome_missing", [](auto& f) { Remove(f, "CSWELCUM.ASC"); }, Verdict::Warn,
                  "welcome file", "callers see no welcome file"},
        FaultCase{"log_cannot_be_appended",
                  [](auto& f) {
                    // A folder named cs.log cannot be appended to, which gives only a warning.
                    Remove(f, "cs.log");
                    fs::create_directory(f / "cs.log");
                  },
                  Verdict::Warn, "cs.log", "cannot be appended to"},
        FaultCase{
            "absolute_control_without_csphone",
            [](auto& f) { f.Write("CS.CFG", CfgBytes(With(Setting::DialControlUsage, "2"))); },
            Verdict::Warn, "CSPHONE.CTL", "no call-back number will be allowed"},
        FaultCase{"port_does_not_open", [](auto&) {}, Verdict::Fail, "COM2",
                  "/dev/cs-none does not exist", PortThatFails()},
        FaultCase{"port_without_modem_lines", [](auto&) {}, Verdict::Warn, "COM2",
                  "cannot report its modem lines",
                  PortWithWarning("COM2 (/dev/pts/9) cannot report its modem lines: ...")},
        FaultCase{"modem_refuses_init", [](auto&) {}, Verdict::Fail, "COM2",
                  "the modem refused the initialisation: \"ERROR\"", ModemAnswering("ERROR\r\n"),
                  ModemInit::Send},
        FaultCase{"modem_silent", [](auto&) {}, Verdict::Fail, "COM2", "the modem gave no answer",
                  ModemAnswering(""), ModemInit::Send}),
    [](const auto& p) { return std::string(p.param.name); });

// BBS files that are not there now, in folders that are, are normal before the first caller:
// the check says so and passes; the drop file's port is then unknown.
TEST_F(SetUpCheck, BbsFilesNotWrittenYetAreNotedOnly) {
  // Missing BBS files are only noted, and with no drop file the port is unknown; no CS_COMn is
  // set, so nothing is probed at all.
  TempFolder f;
  LayOut(f);
  Remove(f, "ra/DORINFO1.DEF");
  Remove(f, "ra/EXITINFO.BBS");
  const Report r = Run(f, WorkingPort());
  const std::string text = FormatReport(r, f.path());
  EXPECT_TRUE(r.SessionCouldRun()) << text;
  EXPECT_NE(text.find("note  drop file: c:\\ra\\dorinfo1.def ("), std::string::npos) << text;
  EXPECT_NE(text.find("the BBS writes it before it starts the door"), std::string::npos) << text;
  EXPECT_NE(text.find("note  COM ports: no CS_COMn is set"), std::string::npos) << text;
  EXPECT_TRUE(probed.empty());
}

// The real probe on the simulated machine: the modem answers the initialisation; with a call
// on line the modem is in data mode, so nothing is sent (it would reach the caller).
TEST(ProbePort, SendsTheInitialisationOnlyWithNoCallOnLine) {
  // Each pass gets a fresh simulated machine and modem; BeginOnline puts a call on line before the
  // probe.
  for (const bool call_on_line : {false, true}) {
    SCOPED_TRACE(call_on_line ? "call on line" : "idle modem");
    sim::SimMachine m;
    sim::SimModem modem(m.clock, m.serial);
    if (call_on_line) modem.BeginOnline();
    // The real ProbePort reports carrier, sends the initialisation only when there is none, and
    // closes the port before it returns in both cases.
    const PortProbe p =
        ProbePort(m.serial, m.clock, PortSettings{}, ModemInit::Send, "AT&D3&C1Q0V1E0S7=50");
    EXPECT_TRUE(p.opened);
    EXPECT_EQ(p.carrier, call_on_line);
    EXPECT_EQ(p.init_sent, !call_on_line);
    EXPECT_EQ(modem.Commands(), call_on_line ? std::vector<std::string>{}
                                             : std::vector<std::string>{"AT&D3&C1Q0V1E0S7=50"});
    if (!call_on_line) {
      EXPECT_NE(p.modem_answer.find("OK"), std::string::npos) << p.modem_answer;
    }
    EXPECT_FALSE(m.serial.IsOpen());
  }
}

// A line that never falls silent: every poll finds a byte waiting, and each takes a millisecond
// of the line's time (or a whole tick when `slow`).
class TalkingPort : public SerialPort {
 public:
  // Serves pattern over and over, one character at each read, with every read moving the simulated
  // clock on.
  TalkingPort(sim::SimClock& clock, std::string pattern, bool slow)
      : clock_(clock), pattern_(std::move(pattern)), slow_(slow) {}
  bool Open(const PortSettings&) override { return open_ = true; }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void DiscardInput() override {}
  // Always reports a byte waiting, so a read loop never sees the line fall silent.
  int Available() override { return 1; }
  // Advances the clock 1 ms per byte, or a whole tick when slow, then returns pattern character
  // (sent - 1) modulo its length.
  int ReadChar() override {
    clock_.Advance(slow_ ? sim::SimClock::kTick : 0.001);
    ++sent;
    return static_cast<unsigned char>(pattern_[(sent - 1) % pattern_.size()]);
  }
  bool SendChar(char) override { return true; }
  // Always reports carrier lost.
  bool CarrierLost() override { return true; }
  void SetDtr(bool) override {}
  void SetCarrierWatch(CarrierWatchMode) override {}
  // Bytes read so far; it also indexes the pattern.
  long sent = 0;

 private:
  sim::SimClock& clock_;
  std::string pattern_;
  bool slow_;
  bool open_ = false;
};

// The wait for the modem's answer ends at its time limit whatever keeps arriving, and the
// answer kept is bounded: a flood is cut and told as a failure with its start shown.
TEST(ProbePort, AModemThatKeepsTalkingIsCutOffInTime) {
  // cut is the answer_cut value each pattern must give: only the 0xFF flood is cut; the repeated
  // OK and the slow noise are not.
  struct Case {
    const char* name;
    std::string pattern;
    bool slow;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"OK in a loop", "OK\r\n", false, false},
      {"a flood of 0xFF", "\xff", false, true},
      {"slow noise, never OK", "#", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SimMachine m;
    TalkingPort port(m.clock, c.pattern, c.slow);
    const double start = m.clock.Now();
    const PortProbe p = ProbePort(port, m.clock, PortSettings{}, ModemInit::Send, "ATZ");
    // The wait may overrun its 3-second limit by at most two ticks, however fast or slow the bytes
    // come.
    EXPECT_LE(m.clock.Now() - start, 3.0 + 2 * sim::SimClock::kTick);
    EXPECT_LE(p.modem_answer.size(), kModemAnswerLimit);
    EXPECT_EQ(p.answer_cut, c.cut);
    EXPECT_FALSE(port.IsOpen());
  }
}

// An answer exactly kModemAnswerLimit bytes long and marked cut fails the COM1 check. The expected
// text shows that limit as 256, followed by the first 60 characters of the answer.
TEST_F(SetUpCheck, AnAnswerCutShort) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(GoodSettings()));
  PortProbe port;
  port.opened = true;
  port.init_sent = true;
  port.modem_answer = std::string(kModemAnswerLimit, 'O');
  port.answer_cut = true;
  const Report r = [&] {
    CheckInput in;
    in.folder = folder.path();
    in.modem = true;
    // Port 1 is named directly, so COM1 is probed without any drop file being read; the probe
    // ignores its arguments.
    in.configured_ports = {1};
    in.probe = [&](const PortSettings&, ModemInit, const std::string&) { return port; };
    return RunSetUpCheck(in);
  }();
  const std::string text = FormatReport(r, folder.path());
  EXPECT_FALSE(r.SessionCouldRun()) << text;
  EXPECT_NE(text.find("FAIL  COM1: the modem did not stop answering the initialisation (cut after "
                      "256 bytes); it began: \"" +
                      std::string(60, 'O') + "\"\n"),
            std::string::npos)
      << text;
}

// Escape sequences in the modem's answer, in CS.CFG's values and in the caller's name reach the
// sysop's terminal only as visible text.
TEST_F(SetUpCheck, ControlBytesFromOutsideAreShownNotSent) {
  // Control bytes are planted in three places: the USERS.BBS path in CS.CFG, the caller's name in
  // the drop file and the modem's answer.
  TempFolder folder;
  Settings s = GoodSettings();
  s[Setting::UsersBbsPath] = "c:\\ra\\\x1b[2Jusers.bbs";
  folder.Write("CS.CFG", CfgBytes(s));
  fs::create_directory(folder / "ra");
  folder.Write("ra/DORINFO1.DEF", DorinfoBytes());
  std::string drop = folder.Read("ra/DORINFO1.DEF");
  drop.replace(drop.find("CALLER"), 6, "CALLER\x1b]2;title\x07");
  folder.Write("ra/DORINFO1.DEF", drop);
  PortProbe port;
  port.opened = true;
  port.init_sent = true;
  port.modem_answer = "\x1b]2;owned\x07\x1b[2JOK\r\n";
  const Report r = Run(folder, port, ModemInit::Send);
  const std::string text = FormatReport(r, folder.path());
  // No byte below 32 other than newline may reach the formatted report; the expected text shows
  // 0x1B as ^[ and 0x07 as ^G.
  for (const char c : text)
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << static_cast<int>(c);
  EXPECT_NE(text.find("^[]2;owned^G^[[2JOK"), std::string::npos) << text;
  EXPECT_NE(text.find("JOHN CALLER^[]2;title^G"), std::string::npos) << text;
  EXPECT_NE(text.find("^[[2Jusers.bbs"), std::string::npos) << text;
}

}  // namespace
}  // namespace cs::check
