#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_rig.h"

namespace cs {

// A door on the simulated machine with a caller wired straight to its port (no modem).
struct ConsoleTest : ::testing::Test, testing::DoorRig {
  explicit ConsoleTest(double time_of_day = 12 * 3600.0) : DoorRig(Options(time_of_day)) {
    door.drop.AnsiFlag = 1;
  }

  double Since(double from) const { return m.clock.Now() - from; }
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

  sim::SimMachine& m = sim;
  sim::DirectLine& line = Direct();

 private:
  static testing::DoorOptions Options(double time_of_day) {
    testing::DoorOptions o;
    o.time_of_day = time_of_day;
    o.runaway_limit = 1000;  // no wait of the console lasts that long
    o.port = PortSettings{};
    o.carrier_watch = false;
    o.line = testing::Line::kDirect;
    return o;
  }
};

}  // namespace cs
