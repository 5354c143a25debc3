/*
 * Assembles the simulated machine from its clock, keyboard, screen, serial port and shell; members
 * are declared before `machine`, which refers to them.
 */
#pragma once

#include "platform/machine.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/sim/sim_serial.h"

namespace cs::sim {

class SimShell : public Shell {
 public:
  // Counts interpreter launches and always reports success.
  int RunInterpreter() override {
    ++runs;
    return 0;
  }
  int runs = 0;
};

// The whole simulated machine, wired; tests add the modem and the caller on top.
struct SimMachine {
  explicit SimMachine(Date date = {1990, 12, 10}, double time_of_day = 12 * 3600.0)
      : clock(date, time_of_day), keyboard(clock), serial(clock) {
    // Lets IdlePoll hold time still while a due key or serial input waits.
    clock.input_pending = [this] { return keyboard.HasDue() || serial.HasInput(); };
  }
  SimMachine(const SimMachine&) = delete;
  SimMachine& operator=(const SimMachine&) = delete;

  SimClock clock;
  SimKeyboard keyboard;
  TextScreen screen;
  SimSerialPort serial;
  SimShell shell;
  Machine machine{clock, keyboard, screen, serial, &shell};
};

}  // namespace cs::sim
