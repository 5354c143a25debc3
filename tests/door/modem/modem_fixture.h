#pragma once

#include <gtest/gtest.h>

#include "tests/support/door_rig.h"

namespace cs {

// A door on the simulated machine with its port open (carrier watch on, as start-up leaves it)
// and an empty cs.log in a folder of its own; the simulated modem on the port if asked for.
class ModemFixture : public ::testing::Test, public testing::DoorRig {
 protected:
  explicit ModemFixture(testing::Line line = testing::Line::kNone) : DoorRig(Options(line)) {
    door.session.PortOpened = true;
  }

  sim::SimMachine& m = sim;

 private:
  static testing::DoorOptions Options(testing::Line line) {
    testing::DoorOptions o;
    o.log = true;
    o.port = PortSettings{};
    o.line = line;
    return o;
  }
};

}  // namespace cs
