/*
 * Checks the simulated machine's parts on their own. The clock runs scheduled events by due time
 * and carries the date over midnight. A runaway limit turns an endless poll into a TimeRanAway
 * exception instead of a hang. The keyboard holds a key until its time. The serial port obeys
 * XON/XOFF and gives up a waiting send when the carrier drops.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_machine.h"

namespace cs::sim {
namespace {

TEST(SimClock, RunsEventsInOrderAndCrossesMidnight) {
  // 86399 s is one second before midnight, so waiting 3 s ends 2 s into 1 January 1991.
  SimMachine m({1990, 12, 31}, 86399.0);
  std::string order;
  m.clock.ScheduleIn(2.0, [&] { order += 'b'; });
  m.clock.ScheduleIn(1.0, [&] { order += 'a'; });
  m.clock.WaitSeconds(3.0);
  EXPECT_EQ(order, "ab");
  EXPECT_NEAR(m.clock.TimeOfDay(), 2.0, 1e-9);
  EXPECT_EQ(m.clock.Today().year, 1991);
  EXPECT_EQ(m.clock.Today().month, 1);
  EXPECT_EQ(m.clock.Today().day, 1);
}

TEST(SimClock, RunawayLoopFailsInsteadOfHanging) {
  SimMachine m;
  m.clock.SetRunawayLimit(10);
  // The loop has no exit of its own, so with the limit set to 10 the test passes only if ReadKey
  // ends it by throwing.
  EXPECT_THROW(for (;;) m.keyboard.ReadKey(), TimeRanAway);
}

TEST(SimKeyboard, KeysArriveAtTheirTime) {
  SimMachine m;
  m.keyboard.Press('x', m.clock.Now() + 1.0);
  EXPECT_FALSE(m.keyboard.ReadKey());
  m.clock.WaitSeconds(1.0);
  auto k = m.keyboard.ReadKey();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->ch, 'x');
}

TEST(SimSerial, XonXoffSteersSendingAndIsHiddenFromTheDoor) {
  SimMachine m;
  m.serial.Open(PortSettings{.handshake = HandshakeKind::CtsXonXoff});
  // 0x13 is XOFF. It pauses sending and is taken out of the data, so only 'a' and 'b' reach the
  // reader.
  m.serial.Deliver(
      "a\x13"
      "b");
  EXPECT_TRUE(m.serial.Paused());
  m.clock.ScheduleIn(1.0, [&] { m.serial.Deliver("\x11"); });
  EXPECT_TRUE(m.serial.SendChar('z'));  // waits for XON
  // SendChar returns only after the XON delivered one second later, so the clock must stand at
  // least 1 s past noon.
  EXPECT_GE(m.clock.Now(), 12 * 3600.0 + 1.0);
  EXPECT_EQ(m.serial.ReadChar(), 'a');
  EXPECT_EQ(m.serial.ReadChar(), 'b');
  EXPECT_EQ(m.serial.Sent(), "z");
}

TEST(SimSerial, CarrierWatchGivesUpWhenCarrierDropsWhileWaiting) {
  SimMachine m;
  m.serial.Open(PortSettings{});
  m.serial.SetCarrierWatch(CarrierWatchMode::GiveUp);
  m.serial.SetCts(false);
  m.clock.ScheduleIn(0.5, [&] { m.serial.SetCarrier(false); });
  // With CTS low the send waits. The carrier drop at 0.5 s ends the wait, and SendChar returns
  // false.
  EXPECT_FALSE(m.serial.SendChar('z'));
  EXPECT_TRUE(m.serial.CarrierLost());
}

}  // namespace
}  // namespace cs::sim
