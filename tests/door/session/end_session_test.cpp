#include "door/session/end_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/session/session.h"
#include "tests/support/bbs_folder.h"

namespace cs {
namespace {

using testing::DoorRig;

std::string Row(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(EndSession, WaysOutTable) {
  struct Case {
    std::string name;
    bool local, carrier;
    bool carrier_text, settle_notice;
    std::string log;  // before the end lines
    bool door_hung_up = false;
  };
  const std::vector<Case> cases = {
      {"orderly end, caller on line", false, true, false, true, ""},
      {"carrier lost", false, false, true, false, "  CARRIER LOST! Abnormal exit at 12:00:00.\r\n"},
      {"local session", true, true, false, false, ""},
      {"the door hung up itself", false, false, true, false, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    rig.folder.Write("cs.log", "");
    if (!c.local) {
      rig.sim.serial.Open(PortSettings{});
      rig.door.session.PortOpened = true;
    }
    rig.door.session.LocalMode = c.local;
    rig.door.session.DoorHungUp = c.door_hung_up;
    rig.sim.serial.SetCarrier(c.carrier);
    rig.sim.serial.ClearSent();

    // The screen a second into the end, while the notices stand.
    TextScreen during;
    rig.sim.clock.ScheduleIn(1.0, [&] { during = rig.sim.screen; });
    const double start = rig.sim.clock.Now();
    EndSession(rig.door);

    EXPECT_EQ(Row(during, 2) == "Carrier has been lost! Going down.", c.carrier_text);
    if (c.carrier_text) {
      EXPECT_EQ(during.At(2, 1).attr, (Attr{Blinking(Colour::White), Colour::Black}.Byte()));
    }
    EXPECT_EQ(Row(during, 12) ==
                  "        \xb3 (LOCAL ONLY) Allowing port to settle (2-5 seconds . . .  .) \xb3",
              c.settle_notice);
    if (c.settle_notice) {
      EXPECT_EQ(Row(during, 11), "        " + std::string(63, '\xb3'));
      EXPECT_EQ(Row(during, 13), "        " + std::string(63, '\xb3'));
      EXPECT_EQ(during.At(11, 9).attr, (Attr{Colour::DarkGrey, Colour::LightGrey}.Byte()));
      EXPECT_EQ(during.At(12, 9).attr, (Attr{Colour::DarkGrey, Colour::LightGrey}.Byte()));
      EXPECT_EQ(during.At(12, 10).attr, (Attr{Colour::White, Colour::Red}.Byte()));
      EXPECT_EQ(during.At(12, 71).attr, (Attr{Colour::DarkGrey, Colour::LightGrey}.Byte()));
    }
    EXPECT_DOUBLE_EQ(rig.sim.clock.Now() - start, c.local ? 0.0 : 2.0);

    EXPECT_EQ(rig.sim.serial.Closes(), c.local ? 0 : 1);
    EXPECT_TRUE(rig.sim.serial.Sent().empty());  // the caller sees none of it
    EXPECT_TRUE(rig.door.session.LocalMode || c.carrier);
    EXPECT_NE(rig.sim.screen.Text().find("Call-Sentinel 1.2"), std::string::npos);
    EXPECT_EQ(rig.sim.screen.CursorRow(), 23);
    EXPECT_EQ(rig.sim.screen.CursorCol(), 1);
    const std::string end_time = c.local ? "12:00:00" : "12:00:02";
    EXPECT_EQ(rig.folder.Read("cs.log"),
              c.log + end_time + " 12-10-1990 CS SESSION ENDS.\r\n \r\n \r\n");
  }
}

// The session's frame runs the end exactly once, whichever way the phases leave it; a fault
// of the door is logged before the end.
TEST(RunDoor, RunsTheEndOnceWhateverWayThePhasesLeave) {
  struct Case {
    const char* name;
    std::function<void()> phases;
    std::string log;  // before the end lines
  };
  const std::vector<Case> cases = {
      {"phases return", [] {}, ""},
      {"session stopped", [] { throw SessionStop{}; }, ""},
      {"standard exception", [] { throw std::runtime_error("broken"); },
       "  !!! Internal error: broken !!!\r\n"},
      {"anything else", [] { throw 42; }, "  !!! Internal error: unknown exception !!!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    rig.folder.Write("cs.log", "");
    rig.door.session.LocalMode = true;
    RunDoor(rig.door, c.phases);
    EXPECT_EQ(rig.folder.Read("cs.log"),
              c.log + "12:00:00 12-10-1990 CS SESSION ENDS.\r\n \r\n \r\n");
  }
}

TEST(LogLine, AppendsToAnExistingLogOnly) {
  DoorRig rig;
  LogLine(rig.door, "  lost");
  EXPECT_FALSE(rig.folder.Exists("cs.log"));  // never created by a log line
  rig.folder.Write("CS.LOG", "first\r\n");
  LogLine(rig.door, "  second");
  EXPECT_EQ(rig.folder.Read("CS.LOG"), "first\r\n  second\r\n");
}

// Names come from the drop file and USERS.BBS: whatever control characters they hold reach
// the log visible, so no name can forge a line of its own or drive the terminal of whoever
// reads the log. Code page 437 letters stay as they are.
TEST(LogLine, ControlCharactersAreMadeVisible) {
  struct Case {
    const char* name;
    std::string text;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"forged session end", "  Calling JOHN\r\n12:00:00 12-10-1990 CS SESSION ENDS.",
       "  Calling JOHN^M^J12:00:00 12-10-1990 CS SESSION ENDS."},
      {"terminal escape", "  JOHN \x1b[2J\x1b]0;owned\x07", "  JOHN ^[[2J^[]0;owned^G"},
      {"NUL and DEL", std::string("  A\0B\x7f", 6), "  A^@B^?"},
      {"code page 437 letters", "  J\x81RGEN M\x9aLLER", "  J\x81RGEN M\x9aLLER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorRig rig;
    rig.folder.Write("cs.log", "");
    LogLine(rig.door, c.text);
    EXPECT_EQ(rig.folder.Read("cs.log"), c.logged + "\r\n");
  }
}

}  // namespace
}  // namespace cs
