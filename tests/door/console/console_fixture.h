#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/base/door.h"
#include "platform/sim/sim_caller.h"
#include "platform/sim/sim_machine.h"

namespace cs {

// A door on the simulated machine with a caller wired straight to its port (no modem).
struct ConsoleTest : ::testing::Test {
  explicit ConsoleTest(double time_of_day = 12 * 3600.0) : m({1990, 12, 10}, time_of_day) {
    m.serial.Open(PortSettings{});
    m.clock.SetRunawayLimit(1000);  // no wait of the console lasts that long
    door.drop.AnsiFlag = 1;
  }

  double Since(double start) const { return m.clock.Now() - start; }
  // Text of one row of the local screen without trailing blanks.
  std::string LocalRow(int row) const {
    std::string t = m.screen.RowText(row);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  // Both screens hold the same characters and colours in rows first..last.
  void ExpectSameScreens(int first, int last) const {
    for (int r = first; r <= last; ++r)
      for (int c = 1; c <= kScreenCols; ++c) {
        ASSERT_EQ(m.screen.At(r, c), caller.At(r, c)) << "row " << r << " column " << c;
      }
  }

  sim::SimMachine m;
  sim::SimCaller caller{m.clock};
  sim::DirectLine line{m.serial, caller};
  Door door{m.machine};
};

}  // namespace cs
