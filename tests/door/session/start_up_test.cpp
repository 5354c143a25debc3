/*
 * Tests the door's start-up phases: settings turned into working values, the port opened as the
 * drop file and settings ask, stale temporaries removed, the activity log created or reported,
 * required files checked, an already validated caller sent back, the session's start logged and
 * weekend hours released. Each test builds a DoorRig with a simulated clock, screen, serial port
 * and folder, lays out the board's files, runs one phase and checks the screen, the port's opens,
 * cs.log and how far the clock moved. Phases that must stop the session run through ExpectEnds, so
 * the end of session follows as in a real run. Screens shown during a pause are captured by
 * callbacks scheduled on the simulated clock, because the end of the session redraws the screen
 * before the test can look.
 */
#include "door/session/start_up.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door/base/session_stop.h"
#include "door/session/session.h"
#include "tests/support/door_rig.h"
#include "tests/support/ended_process.h"

namespace cs {
namespace {

using testing::BoardSettings;
using testing::DoorRig;
using testing::DorinfoBytes;

// Cuts trailing spaces from a screen row; on an all-blank row find_last_not_of gives npos, npos +
// 1 wraps to 0, and the result is empty.
std::string Row(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Scans rows 1 to kScreenRows from the top and returns the first non-blank one, trimmed, or an
// empty string if all are blank, so a report is found whatever row it starts on.
std::string FirstText(const TextScreen& s) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (!Row(s, row).empty()) return Row(s, row);
  return "";
}

// Runs `step` in the session's frame; it must stop the session, and the end follows.
template <typename F>
void ExpectEnds(Door& door, F step) {
  // The flag is set only when the step itself throws SessionStop; the rethrow lets RunDoor run the
  // end as for any stopped session.
  bool stopped = false;
  RunDoor(door, [&] {
    try {
      step();
    } catch (const SessionStop&) {
      stopped = true;
      throw;
    }
  });
  // Checked after RunDoor returns, because RunDoor takes the SessionStop and does not pass it on;
  // without the flag a step that merely returned would also pass.
  EXPECT_TRUE(stopped);
}

// Each case writes one setting's text, derives the working values and reads one derived field
// through a lambda, widened to long so fields of different types share one column.
TEST(WorkingValues, SettingsTable) {
  struct Case {
    Setting setting;
    std::string text;
    std::function<long(const Door&)> value;
    long expected;
  };
  // SnowChecking maps inversely to FastWrite: text "1" gives 0 and "0" gives 1.
  const auto fast = [](const Door& d) { return long{d.session.FastWrite}; };
  const auto xon_xoff = [](const Door& d) {
    return long{d.session.Handshake == HandshakeKind::CtsXonXoff};
  };
  const auto newsec = [](const Door& d) { return long{d.cfg.NewUserSecurity}; };
  const auto sysop = [](const Door& d) { return long{d.cfg.SysopSecurity}; };
  const auto ldend = [](const Door& d) { return long{d.cfg.LdEndHour}; };
  // The LdEndHour rows fix how fractional text is taken: "2.5" yields 2 while "3.5x" yields 4.
  const std::vector<Case> cases = {
      {Setting::SnowChecking, "1", fast, 0},
      {Setting::SnowChecking, "0", fast, 1},
      {Setting::SnowChecking, " 1", fast, 0},  // as the editor's choice dialogs write it
      {Setting::XonXoff, "1", xon_xoff, 1},
      {Setting::XonXoff, " 0", xon_xoff, 0},
      {Setting::XonXoff, "", xon_xoff, 0},
      {Setting::LdEndHour, "06", ldend, 6},
      {Setting::LdEndHour, "2.5", ldend, 2},
      {Setting::LdEndHour, "3.5x", ldend, 4},
      {Setting::SysopSecurity, "99999", sysop, 99999},
      // A 16-bit setting written by hand beyond its range keeps the nearest value it can hold.
      {Setting::NewUserSecurity, "70000", newsec, 32767},
      {Setting::NewUserSecurity, "-70000", newsec, -32768},
  };
  for (const auto& c : cases) {
    // The setting's name, looked up by its index in SettingsTable, and the raw text both go into
    // the trace, so a failure names its row.
    SCOPED_TRACE(SettingsTable()[static_cast<std::size_t>(c.setting)].name);
    SCOPED_TRACE(c.text);
    DoorRig rig;
    // Starting from the defaults leaves the one setting under test as the only difference.
    rig.door.settings = Settings::Defaults();
    rig.door.settings[c.setting] = c.text;
    DeriveWorkingValues(rig.door);
    EXPECT_EQ(c.value(rig.door), c.expected);
  }
}

TEST(StartUp, OpensThePortAsTheLineAndSettingsAsk) {
  struct Case {
    std::string name;
    std::string locked_port, locked_baud, xon_xoff, line5;
    long open_speed;
    HandshakeKind handshake;
    LineParity parity;
    int data_bits;
    std::int32_t port_speed, connect_speed;
  };
  const std::vector<Case> cases = {
      {"plain 2400", "0", "19200", "0", "2400 BAUD,N,8,1", 2400, HandshakeKind::Cts,
       LineParity::None, 8, 2400, 2400},
      {"locked port", "1", "19200", "0", "2400 BAUD,N,8,1", 0, HandshakeKind::Cts, LineParity::None,
       8, 19200, 2400},
      {"XON/XOFF", "0", "19200", "1", "9600 BAUD,E,7,1", 9600, HandshakeKind::CtsXonXoff,
       LineParity::Even, 7, 9600, 9600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    Settings s = BoardSettings();
    s[Setting::LockedPort] = c.locked_port;
    s[Setting::LockedBaud] = c.locked_baud;
    s[Setting::XonXoff] = c.xon_xoff;
    rig.LayOut(s, DorinfoBytes(c.line5));
    StartUp(rig.door);
    ASSERT_EQ(rig.sim.serial.Opens().size(), 1u);
    const PortSettings& open = rig.sim.serial.Opens()[0];
    EXPECT_EQ(open.port, 2);
    EXPECT_EQ(open.speed, c.open_speed);
    EXPECT_EQ(open.handshake, c.handshake);
    EXPECT_EQ(open.parity, c.parity);
    EXPECT_EQ(open.data_bits, c.data_bits);
    // StartUp leaves carrier watch in GiveUp mode in every case of the table.
    EXPECT_EQ(rig.sim.serial.CarrierWatch(), CarrierWatchMode::GiveUp);
    EXPECT_EQ(rig.door.session.PortSpeed, c.port_speed);
    EXPECT_EQ(rig.door.session.ConnectSpeed, c.connect_speed);
    EXPECT_TRUE(rig.door.session.PortOpened);
    EXPECT_TRUE(rig.door.TimeRunning);
    // The rig's simulated clock starts at 12:00:00, so StartTime is that string.
    EXPECT_EQ(rig.door.session.StartTime, "12:00:00");
  }
}

TEST(StartUp, LocalCallerOpensNoPort) {
  DoorRig rig;
  rig.LayOut(BoardSettings(), DorinfoBytes("0 BAUD,N,8,1"));
  StartUp(rig.door);
  EXPECT_TRUE(rig.door.session.LocalMode);
  EXPECT_TRUE(rig.sim.serial.Opens().empty());
  EXPECT_EQ(rig.door.session.PortSpeed, 0);
}

// Temporaries that a killed save of the editor or of the door left beside CS.CFG and
// EXITINFO.BBS go at the next start; those of a program still running stay.
TEST(StartUp, RemovesTemporariesOfKilledSaves) {
  DoorRig rig;
  rig.LayOut();
  // IdOfEndedProcess gives the id of a process that has ended, while getppid names one still
  // running; temporaries ending in ".cs-" and the dead id must go, the one with the living id must
  // stay.
  const pid_t gone = cs::testing::IdOfEndedProcess();
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {".CS.CFG.cs-" + dead, ".CSOLD.CFG.cs-" + dead,
                                          ".CSOLD.CFG.keep.cs-" + dead, ".EXITINFO.BBS.cs-" + dead};
  for (const auto& name : stale) rig.folder.Write(name, "half");
  rig.folder.Write(".CS.CFG.cs-" + alive, "being written");
  StartUp(rig.door);
  for (const auto& name : stale) EXPECT_FALSE(rig.folder.Exists(name)) << name;
  EXPECT_TRUE(rig.folder.Exists(".CS.CFG.cs-" + alive));
}

// The first rig has no log, so StartUp creates cs.log holding only the heading; the second rig's
// upper-case CS.LOG is left exactly as it was.
TEST(StartUp, CreatesTheLogWithItsHeadingOnlyOnce) {
  DoorRig rig;
  rig.LayOut();
  StartUp(rig.door);
  const std::string heading = "Call Sentinel LOG CREATED AT 12:00:00 on 12-10-1990.\r\n \r\n \r\n";
  EXPECT_EQ(rig.folder.Read("cs.log"), heading);

  DoorRig again;
  again.LayOut();
  again.folder.Write("CS.LOG", "earlier sessions\r\n");
  StartUp(again.door);
  EXPECT_EQ(again.folder.Read("CS.LOG"), "earlier sessions\r\n");
  EXPECT_FALSE(again.folder.Exists("cs.log"));  // the log found without regard to case
}

// Three ways to make the log unwritable: a folder in its place, a symlink into a folder that does
// not exist, and a work_dir that does not exist. Each must set log_unavailable, show the two-line
// notice from the top row and hold it for at least 3 simulated seconds.
TEST(StartUp, ALogThatCannotBeWrittenIsReportedAndTheSessionGoesOn) {
  struct Case {
    std::string name;
    std::function<void(DoorRig&)> prepare;
  };
  const std::vector<Case> cases = {
      {"cs.log is a folder",
       [](DoorRig& r) { std::filesystem::create_directory(r.folder / "cs.log"); }},
      {"cs.log points nowhere",
       [](DoorRig& r) {
         std::filesystem::create_symlink(r.folder / "gone" / "cs.log", r.folder / "cs.log");
       }},
      {"the folder cannot take a new file",
       [](DoorRig& r) { r.door.work_dir = r.folder / "gone"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    c.prepare(rig);
    const double start = rig.sim.clock.Now();
    PrepareActivityLog(rig.door);
    EXPECT_TRUE(rig.door.log_unavailable);
    EXPECT_EQ(Row(rig.sim.screen, 1).rfind("ACTIVITY LOG UNAVAILABLE: cs.log cannot be", 0), 0u);
    EXPECT_EQ(Row(rig.sim.screen, 2), "This session goes on without writing cs.log.");
    EXPECT_GE(rig.sim.clock.Now() - start, 3.0);
  }
}

// Each case breaks one required file; StartUp must stop the session as local without opening any
// port. A seconds of 0 means no report and no pause are expected, so nothing is captured and seen
// stays empty.
TEST(StartUp, FatalFilesEndTheSessionLocally) {
  struct Case {
    std::string name;
    std::function<void(DoorRig&)> prepare;
    std::string report;  // the report's first line, as the sysop reads it
    double seconds;
    std::string logged = {};  // why, in cs.log (none where there is no log yet)
  };
  const std::vector<Case> cases = {
      {"no CS.CFG", [](DoorRig& r) { r.folder.Write("DORINFO1.DEF", DorinfoBytes()); },
       "UNABLE TO LOCATE CS.CFG: This is a required file and is created by CSCFG.EXE", 5},
      {"CS.CFG of 31 lines",
       [](DoorRig& r) {
         r.LayOut();
         std::string cfg;
         // Thirty-one lines of "1" make a CS.CFG that is reported as a read error.
         for (int i = 0; i < 31; ++i) cfg += "1\r\n";
         r.folder.Write("CS.CFG", cfg);
       },
       "AN ERROR HAS OCCURED: Error reading CS.CFG!", 5},
      {"CS.CFG cannot be opened",
       [](DoorRig& r) {
         r.LayOut();
         std::filesystem::remove(r.folder / "CS.CFG");
         std::filesystem::create_directory(r.folder / "CS.CFG");
       },
       "AN ERROR HAS OCCURED: Error reading CS.CFG!", 5},
      {"drop file without DORINFO",
       [](DoorRig& r) {
         Settings s = BoardSettings();
         s[Setting::DropFilePath] = "door.sys";
         r.LayOut(s);
         r.folder.Write("door.sys", DorinfoBytes());
       },
       "INVALID DROP FILE SPECIFIED: This program supports . .  .", 3,
       "  !!! Drop file DOOR.SYS is not a DORINFOx.DEF - session ended. !!!"},
      {"drop file of 10 lines",
       [](DoorRig& r) {
         // A drop file of ten lines gives no report and no pause, only its line in the log.
         r.LayOut(BoardSettings(), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
       },
       "", 0, "  !!! The drop file * lacks line 11 - session ended. !!!"},
      {"no EXITINFO.BBS",
       [](DoorRig& r) {
         r.LayOut();
         std::filesystem::remove(r.folder / "EXITINFO.BBS");
       },
       "UNABLE TO LOCATE EXITINFO.BBS: This is a required file and is created by RA.", 5,
       "  !!! Unable to locate EXITINFO.BBS at * - session ended. !!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    c.prepare(rig);
    std::string seen;
    // The screen is read 0.1 s before the expected pause ends, while the report still stands and
    // before the end of session redraws.
    if (c.seconds > 0)
      rig.sim.clock.ScheduleIn(c.seconds - 0.1, [&] { seen = FirstText(rig.sim.screen); });
    const double start = rig.sim.clock.Now();
    ExpectEnds(rig.door, [&] { StartUp(rig.door); });
    EXPECT_EQ(seen, c.report);
    EXPECT_GE(rig.sim.clock.Now() - start, c.seconds);
    EXPECT_TRUE(rig.door.session.LocalMode);
    EXPECT_TRUE(rig.sim.serial.Opens().empty());
    // The reason stands just before the end line; "*" is the file's path.
    const std::string log = rig.folder.Exists("cs.log") ? rig.folder.Read("cs.log") : "";
    // Where no reason is expected, no "!!!" line may appear anywhere in the log.
    if (c.logged.empty()) {
      EXPECT_EQ(log.find("!!!"), std::string::npos) << log;
    } else {
      const auto star = c.logged.find('*');
      const auto at = log.find(c.logged.substr(0, star));
      ASSERT_NE(at, std::string::npos) << log;
      const auto end = log.find("\r\n", at);
      EXPECT_EQ(log.substr(end - (c.logged.size() - star - 1), c.logged.size() - star - 1),
                c.logged.substr(star + 1));
      // The end line must come after the reason's line.
      EXPECT_NE(log.find(" CS SESSION ENDS.", end), std::string::npos) << log;
    }
  }
}

// A port that cannot be opened, as a missing device would be.
class DeadPort : public sim::SimSerialPort {
 public:
  using SimSerialPort::SimSerialPort;
  // Open fails every time; LastError returns the error field, which a test can replace.
  bool Open(const PortSettings&) override { return false; }
  std::string LastError() const override { return error; }
  std::string error = "no such device /dev/ttyS1";
};

TEST(StartUp, APortThatCannotBeOpenedIsShownToTheSysop) {
  DoorRig rig;
  rig.LayOut();
  DeadPort port(rig.sim.clock);
  // The machine is built on the rig's clock, keyboard and screen but with the failing port in
  // place of the simulated one, and the door works in the rig's folder.
  Machine machine{rig.sim.clock, rig.sim.keyboard, rig.sim.screen, port, nullptr};
  Door door(machine, rig.folder.path());
  std::string seen;
  // Captured at 4.9 s, just before a 5-second hold would end.
  rig.sim.clock.ScheduleIn(4.9, [&] { seen = Row(rig.sim.screen, 1); });
  ExpectEnds(door, [&] { StartUp(door); });
  // Port number 2 from the settings appears as COM2, followed by the port's own error text.
  EXPECT_EQ(seen, "UNABLE TO OPEN COM2: no such device /dev/ttyS1");
  EXPECT_TRUE(door.session.LocalMode);
  EXPECT_FALSE(door.session.PortOpened);
  const std::string log = rig.folder.Read("cs.log");
  EXPECT_NE(
      log.find("  !!! Unable to open COM2: no such device /dev/ttyS1 - session ended. !!!\r\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find(" CS SESSION ENDS.\r\n \r\n \r\n"), std::string::npos);
}

// Without a terminal the report is copied to standard error: a line longer than the screen
// arrives whole, not cut where the screen wrapped it.
TEST(StartUp, AReportCopiedForTheHeadlessSysopKeepsLongLinesWhole) {
  DoorRig rig;
  rig.LayOut();
  DeadPort port(rig.sim.clock);
  // An error long enough that the screen would wrap it onto more than one row.
  port.error =
      "rfc2217://127.0.0.1:9 (CS_COM2) cannot be reached: Connection refused; is the server up?";
  Machine machine{rig.sim.clock, rig.sim.keyboard, rig.sim.screen, port, nullptr};
  Door door(machine, rig.folder.path());
  std::vector<std::string> copied;
  // report_copy receives each report line as text; the first one must be the whole line, not a
  // wrapped piece.
  door.report_copy = [&](std::string_view line) { copied.emplace_back(line); };
  ExpectEnds(door, [&] { StartUp(door); });
  ASSERT_FALSE(copied.empty());
  EXPECT_EQ(copied[0], "UNABLE TO OPEN COM2: " + port.error);
}

// With new-user security 20 and sysop 1000, the remote callers at 20 and 50 are sent back, while
// 19, 1000 and a local caller at 20 pass through with nothing sent.
TEST(AlreadyValidatedCheck, LevelsTable) {
  struct Case {
    std::string security;
    bool local;
    bool returned;
  };
  // NewUserSecurity 20, SysopSecurity 1000.
  const std::vector<Case> cases = {
      {"20", false, true},    {"50", false, true}, {"19", false, false},
      {"1000", false, false}, {"20", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.security + (c.local ? " local" : ""));
    DoorRig rig;
    rig.LayOut(BoardSettings(),
               DorinfoBytes(c.local ? "0 BAUD,N,8,1" : "2400 BAUD,N,8,1", c.security));
    StartUp(rig.door);
    const std::string log_before = rig.folder.Read("cs.log");
    // Clears what StartUp sent, so only the check's own output is compared.
    rig.sim.serial.ClearSent();
    if (!c.returned) {
      AlreadyValidatedCheck(rig.door);
      EXPECT_EQ(rig.sim.serial.Sent(), "");
      continue;
    }
    std::string seen;
    // Captured at 1.9 s, during the pause before the caller is returned; the screen shows "\n"
    // where the port receives "\r\n" with ANSI colour codes, and trailing newlines are cut before
    // comparing.
    rig.sim.clock.ScheduleIn(1.9, [&] { seen = rig.sim.screen.Text(); });
    ExpectEnds(rig.door, [&] { AlreadyValidatedCheck(rig.door); });
    EXPECT_EQ(seen.substr(0, seen.find_last_not_of('\n') + 1),
              "\n\n  You are already a validated user of The Test Board.\n\n"
              "  Returning you to the BBS . . . ..");
    EXPECT_EQ(rig.sim.serial.Sent(),
              "\r\n\r\n\x1b[1;33m  You are already a validated user of The Test Board.\r\n\r\n"
              "\x1b[35m  Returning you to the BBS . . . ..\r\n\r\n");
    // Nothing is logged for it but the end of the session.
    const std::string log = rig.folder.Read("cs.log");
    // StartOfSession is never called here, so no start line exists; only the end line is added.
    EXPECT_EQ(log.find("SESSION START"), std::string::npos);
    EXPECT_NE(log.find("CS SESSION ENDS."), std::string::npos);
  }
}

// cs.log is written empty first, so StartUp adds no heading and the log holds just the start line
// and the speed line, which reports even a speed of 0.
TEST(StartOfSession, NumbersAndLogLines) {
  struct Case {
    std::string line5;
    std::string speed_line;
  };
  const std::vector<Case> cases = {
      {"2400 BAUD,N,8,1", "  Connect speed from BBS - 2400 baud."},
      {"0 BAUD,N,8,1", "  Connect speed from BBS - 0 baud."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line5);
    DoorRig rig;
    rig.LayOut(BoardSettings(), DorinfoBytes(c.line5));
    rig.folder.Write("cs.log", "");
    StartUp(rig.door);
    StartOfSession(rig.door);
    EXPECT_EQ(rig.door.session.DataNumber, "3145551234");
    EXPECT_EQ(rig.door.session.VoiceNumber, "5554321");
    EXPECT_EQ(
        rig.folder.Read("cs.log"),
        "12:00:00 12-10-1990 CS SESSION START, JOHN CALLER online.\r\n" + c.speed_line + "\r\n");
  }
}

// 15 and 16 December 1990 fall on a Saturday and a Sunday, 14 December on a Friday. On a weekend
// with release on, each kind whose own setting is "1" gets hours 0 to 25 and a log line; otherwise
// its hours stay 23 to 6 from the defaults.
TEST(WeekendRelease, DaysAndSettingsTable) {
  struct Case {
    Date date;
    std::string release, long_distance, toll;
    std::string log;
    int ld_start, ld_end, toll_start, toll_end;
  };
  const std::string ld_sat = "  Long distance hours overridden - it's Saturday!\r\n";
  const std::string toll_sat = "  Toll hours have been overridden - it's Saturday!\r\n";
  const std::string ld_sun = "  Long distance hours overridden - it's Sunday!\r\n";
  const std::string toll_sun = "  Toll hours have been overridden - it's Sunday!\r\n";
  const std::vector<Case> cases = {
      {{1990, 12, 15}, "1", "1", "1", ld_sat + toll_sat, 0, 25, 0, 25},
      {{1990, 12, 16}, " 1", "1", "1", ld_sun + toll_sun, 0, 25, 0, 25},
      {{1990, 12, 15}, "1", "0", "1", toll_sat, 23, 6, 0, 25},
      {{1990, 12, 15}, "1", "1", "0", ld_sat, 0, 25, 23, 6},
      {{1990, 12, 15}, "0", "1", "1", "", 23, 6, 23, 6},
      {{1990, 12, 14}, "1", "1", "1", "", 23, 6, 23, 6},  // a Friday
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.day) + " release " + c.release + " ld " + c.long_distance +
                 " toll " + c.toll);
    // The rig's clock is set to the case's date, which decides the weekday.
    DoorRig rig(c.date);
    rig.folder.Write("cs.log", "");
    Settings s = Settings::Defaults();
    s[Setting::WeekendRelease] = c.release;
    s[Setting::LongDistance] = c.long_distance;
    s[Setting::TollCalling] = c.toll;
    rig.folder.Write("CS.CFG", testing::CfgBytes(s));
    rig.door.settings = s;
    DeriveWorkingValues(rig.door);
    WeekendRelease(rig.door);
    EXPECT_EQ(rig.folder.Read("cs.log"), c.log);
    EXPECT_EQ(rig.door.cfg.LdStartHour, c.ld_start);
    EXPECT_EQ(rig.door.cfg.LdEndHour, c.ld_end);
    EXPECT_EQ(rig.door.cfg.TollStartHour, c.toll_start);
    EXPECT_EQ(rig.door.cfg.TollEndHour, c.toll_end);
    // Only the working values change; the CS.CFG on disk must match the bytes written before.
    EXPECT_EQ(rig.folder.Read("CS.CFG"), testing::CfgBytes(s));  // only the working values
  }
}

// A local caller who never answers is let go when the introduction's prompt runs out.
TEST(RunDoor, ALocalSessionRunsStartUpAndEnds) {
  // The full session runs on a Saturday with a local caller, so the log gathers the heading, the
  // start, the speed and both weekend overrides in that order.
  DoorRig rig(Date{1990, 12, 15});
  rig.LayOut(BoardSettings(), DorinfoBytes("0 BAUD,N,8,1"));
  RunDoor(rig.door);
  // The end at 12:02:59 shows the simulated clock moving only while the door waits for the
  // caller's answer.
  EXPECT_EQ(rig.folder.Read("cs.log"),
            "Call Sentinel LOG CREATED AT 12:00:00 on 12-15-1990.\r\n \r\n \r\n"
            "12:00:00 12-15-1990 CS SESSION START, JOHN CALLER online.\r\n"
            "  Connect speed from BBS - 0 baud.\r\n"
            "  Long distance hours overridden - it's Saturday!\r\n"
            "  Toll hours have been overridden - it's Saturday!\r\n"
            "12:02:59 12-15-1990 CS SESSION ENDS.\r\n \r\n \r\n");
  EXPECT_NE(rig.sim.screen.Text().find("Call-Sentinel 1.2"), std::string::npos);
}

}  // namespace
}  // namespace cs
