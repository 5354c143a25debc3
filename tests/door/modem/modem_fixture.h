#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "door/base/door.h"
#include "platform/files.h"
#include "platform/sim/sim_machine.h"
#include "tests/support/temp_folder.h"

namespace cs {

// A door on the simulated machine with its port open (carrier watch on, as start-up leaves it)
// and an empty cs.log in a folder of its own.
class ModemFixture : public ::testing::Test {
 protected:
  ModemFixture() {
    m.serial.Open(PortSettings{});
    m.serial.SetCarrierWatch(CarrierWatchMode::GiveUp);
    door.session.PortOpened = true;
  }

  std::string Log() { return ReadWholeFile(dir / "cs.log").value_or(""); }
  // Seconds of simulated time since the fixture was built.
  double Elapsed() const { return m.clock.Now() - start; }

  static std::filesystem::path WithLog(const testing::TempFolder& f) {
    f.Write("cs.log", "");
    return f.path();
  }

  testing::TempFolder folder;
  sim::SimMachine m;
  double start = m.clock.Now();
  std::filesystem::path dir = WithLog(folder);
  Door door{m.machine, dir};
};

}  // namespace cs
