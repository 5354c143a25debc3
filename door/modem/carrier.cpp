/*
 * Carrier counts as present in LocalMode, and otherwise whenever the serial port reports that it
 * has not lost carrier.
 */
#include "door/modem/modem.h"

namespace cs {

bool CarrierPresent(Door& door) {
  if (door.session.LocalMode) return true;
  return !door.machine.serial.CarrierLost();
}

}  // namespace cs
