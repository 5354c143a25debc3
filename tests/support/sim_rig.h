#pragma once

// The one test rig: the simulated machine in a temporary folder of its own. The door's rig
// (door_rig.h) and the editor's (tests/editor/editor_rig.h) are built on it; this part needs
// neither, so the editor's tests link no door.

#include <filesystem>
#include <functional>
#include <utility>

#include "platform/machine.h"
#include "platform/sim/sim_machine.h"
#include "tests/support/temp_folder.h"

namespace cs::testing {

struct SimOptions {
  Date date{1990, 12, 10};  // a Monday
  double time_of_day = 12 * 3600.0;
  // Simulated seconds after which any wait fails the test (a loop that never ends); 0 keeps
  // the clock's own limit.
  double runaway_limit = 0;
  // The folder the code under test works in; empty: the rig's own temporary folder.
  std::filesystem::path dir;
};

// Parts of the machine a rig hands the code under test in place of the simulated ones (a
// scripted keyboard, a clock that counts waits, a shell that runs a test's action, a port that
// watches what is sent). They may
// be members of the derived rig, not yet built when the base is: they are only referred to.
struct StandIns {
  Clock* clock = nullptr;
  Keyboard* keyboard = nullptr;
  Shell* shell = nullptr;
  SerialPort* serial = nullptr;
};

class SimRig {
 public:
  explicit SimRig(const SimOptions& options = {}, StandIns stand_ins = {})
      : sim(options.date, options.time_of_day),
        machine{stand_ins.clock ? *stand_ins.clock : sim.clock,
                stand_ins.keyboard ? *stand_ins.keyboard : sim.keyboard, sim.screen,
                stand_ins.serial ? *stand_ins.serial : sim.serial,
                stand_ins.shell ? stand_ins.shell : &sim.shell},
        dir(options.dir.empty() ? folder.path() : options.dir),
        started(sim.clock.Now()) {
    if (options.runaway_limit > 0) sim.clock.SetRunawayLimit(options.runaway_limit);
  }
  SimRig(const SimRig&) = delete;
  SimRig& operator=(const SimRig&) = delete;

  // Simulated time, counted from the rig's start.
  double At(double seconds) const { return started + seconds; }
  double Elapsed() const { return sim.clock.Now() - started; }
  void Later(double seconds, std::function<void()> action) {
    sim.clock.ScheduleAt(At(seconds), std::move(action));
  }

  TempFolder folder;
  sim::SimMachine sim;
  // What the code under test runs on: the simulated machine with any stand-ins.
  Machine machine;
  std::filesystem::path dir;
  double started;  // simulated time when the rig was built
};

}  // namespace cs::testing
