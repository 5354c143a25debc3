#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"
#include "platform/shell.h"
#include "platform/text_screen.h"

namespace cs {

// Everything the programs reach of the machine, wired in one place (main or a test fixture).
struct Machine {
  Clock& clock;
  Keyboard& keyboard;
  TextScreen& screen;
  SerialPort& serial;
  Shell* shell = nullptr;
};

}  // namespace cs
