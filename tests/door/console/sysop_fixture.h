#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "door/console/input.h"
#include "tests/support/door_rig.h"

namespace cs {

// A door in the middle of a session with a remote caller at 2400 baud: the modem is on line,
// the caller's time runs (45 minutes left), cs.log exists in a fresh folder. Times given to
// the helpers (At, Later, ...) are seconds after the start of the test.
class SysopTest : public ::testing::Test, public testing::DoorRig {
 protected:
  static constexpr double kStart = 12 * 3600.0;

  explicit SysopTest(double start_time_of_day = kStart) : DoorRig(Options(start_time_of_day)) {
    door.session.ConnectSpeed = 2400;
    door.session.PortSpeed = 2400;
    door.session.FastWrite = true;
    door.session.StartTime = ClockText(start_time_of_day);
    door.drop.UserName = "John Doe";
    door.drop.UserSecurity = "10";
    door.drop.AnsiFlag = 1;
    door.drop.SessionDeadline = static_cast<std::int32_t>(start_time_of_day) + 45 * 60;
    door.cfg.SysopName = "Joe Sysop";
    door.cfg.HangupMethod = setting::HangupMethod::DtrFirst;
    door.TimeRunning = true;
  }

  static std::string ClockText(double t) {
    const long s = static_cast<long>(t) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
  }

  // The caller types (through the modem, as on line).
  void CallerTypes(double seconds, const std::string& text) {
    Later(seconds, [this, text] { modem.FromPeer(text); });
  }
  void SysopPresses(double seconds, Key key) { m.keyboard.Press(key, At(seconds)); }
  void SysopTypes(double seconds, std::string_view text) { m.keyboard.Type(text, At(seconds)); }

  sim::SimMachine& m = sim;
  sim::SimModem& modem = Modem();  // the caller's terminal (caller) sits behind it

 private:
  static testing::DoorOptions Options(double start_time_of_day) {
    testing::DoorOptions o;
    o.time_of_day = start_time_of_day;
    o.log = true;
    o.line = testing::Line::kModem;
    o.online = "CONNECT 2400";
    o.port = PortSettings{};
    return o;
  }
};

// The door waiting at "Do you wish to continue? (Y/n):" (120 seconds) when Ask() runs; what
// the prompt took is left in `answer`, or `timed_out` is set.
class PromptUnderWay : public SysopTest {
 protected:
  char answer = 0;  // the key the prompt took
  bool timed_out = false;
  void Ask() {
    door.InactivityLimit = 120;
    const std::optional<char> key =
        PromptKey(door, Colour::LightGrey, Colour::Black,
                  "Do you wish to continue? (Y/n):", "YyNn\r", PromptEnd::NewLine);
    timed_out = !key;
    answer = key.value_or(0);
  }
};

}  // namespace cs
