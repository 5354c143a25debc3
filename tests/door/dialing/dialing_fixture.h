#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "door/base/session_stop.h"
#include "tests/support/door_rig.h"
#include "tests/support/screen_text.h"

namespace cs::testing {

// A door on the simulated machine, in a folder of its own with an empty cs.log. The settings
// are the editor's defaults (AreaCode 314, LD and toll hours 23 to 6, BBS "The Name of the
// BBS"). The caller is local until Remote() puts him on the line with an ANSI terminal.
class SimDoor : public DoorRig {
 public:
  explicit SimDoor(double time_of_day = 14 * 3600.0, Date date = {1990, 12, 10})
      : DoorRig(Options(time_of_day, date)) {
    door.settings = Settings::Defaults();
    door.cfg = DeriveWorkingSettings(door.settings);
    door.session.LocalMode = true;
    door.drop.UserName = "John Caller";
    door.InactivityLimit = 180;
  }

  void Write(const std::string& name, const std::string& bytes) { folder.Write(name, bytes); }

  // Runs a step of the door; true when it stopped the session.
  template <typename F>
  bool Ends(F&& step) {
    try {
      step();
    } catch (const cs::SessionStop&) {
      return true;
    }
    return false;
  }

  // The caller on the line, with an ANSI terminal.
  void Remote() {
    door.session.LocalMode = false;
    door.drop.AnsiFlag = 1;
    sim.serial.Open(PortSettings{});
  }

  // The caller's side of the conversation: when what the door sent shows `when` (after the
  // previous step's text), the caller types `type`. Empty `type` drops the carrier instead.
  void Caller(std::vector<std::pair<std::string, std::string>> steps) {
    script_ = std::move(steps);
    next_ = 0;
    seen_ = 0;
    Watch();
  }

  // What the caller's terminal received, colour sequences removed.
  std::string Seen() const { return WithoutEscapes(sim.serial.Sent()); }
  // How often a text was sent to the caller.
  int TimesSeen(const std::string& text) const { return TimesSeenIn(Seen(), text); }

 private:
  static DoorOptions Options(double time_of_day, Date date) {
    DoorOptions o;
    o.date = date;
    o.time_of_day = time_of_day;
    o.log = true;
    return o;
  }

  void Watch() {
    if (next_ < script_.size()) {
      const std::string seen = Seen();
      const auto& [when, type] = script_[next_];
      const std::size_t at = seen.find(when, seen_);
      if (at != std::string::npos) {
        seen_ = at + when.size();
        ++next_;
        if (type.empty())
          sim.serial.SetCarrier(false);
        else
          sim.serial.Deliver(type);
      }
    }
    sim.clock.ScheduleIn(sim::SimClock::kTick, [this] { Watch(); });
  }

  std::vector<std::pair<std::string, std::string>> script_;
  std::size_t next_ = 0;
  std::size_t seen_ = 0;
};

class DoorFolder : public ::testing::Test, public SimDoor {};

}  // namespace cs::testing
