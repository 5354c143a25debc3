#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "door/door.h"
#include "door/session/end_session.h"
#include "platform/files.h"
#include "platform/sim/sim_machine.h"

namespace cs::testing {

// A door for a local caller on the simulated machine, in a folder of its own with an empty
// cs.log; the settings are the editor's defaults (AreaCode 314, BBS "The Name of the BBS").
class DoorFolder : public ::testing::Test {
 protected:
  explicit DoorFolder(double time_of_day = 14 * 3600.0, Date date = {1990, 12, 10})
      : sim(date, time_of_day) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() /
          ("cs-dialing-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    Write("cs.log", "");
    door = std::make_unique<Door>(sim.machine, dir);
    door->settings = Settings::Defaults();
    door->cfg = DeriveWorkingSettings(door->settings);
    door->session.LocalMode = true;
    door->drop.UserName = "John Caller";
    door->InactivityLimit = 180;
  }
  ~DoorFolder() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string Log() { return ReadWholeFile(dir / "cs.log").value_or(""); }

  // Runs a step of the door; true when it ended the session.
  template <typename F>
  bool Ends(F&& step) {
    try {
      step();
    } catch (const SessionEnded&) {
      return true;
    }
    return false;
  }

  // The sysop's keyboard answers the caller's questions: `text` is typed `after` seconds from
  // the last scheduled answer, so a script reads in the order of the questions.
  void Answer(const std::string& text, double after = 1.0) {
    script_at = std::max(script_at, sim.clock.Now()) + after;
    sim.keyboard.Type(text, script_at);
  }

  sim::SimMachine sim;
  std::filesystem::path dir;
  std::unique_ptr<Door> door;
  double script_at = 0;
};

}  // namespace cs::testing
