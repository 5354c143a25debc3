/*
 * Tests HangUp on a simulated modem. Each table row brings a fresh modem online with a given DTR
 * mode, lets some seconds pass without data, and hangs up with a given method. It then checks that
 * the carrier is gone, the DTR changes made, the bytes that reached the caller as data, the AT
 * commands the modem took, and that InactivityLimit becomes 5. Separate tests cover a carrier that
 * is already gone and one that never drops, which ends the session.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/base/session_stop.h"
#include "door/modem/modem.h"
#include "modem_fixture.h"
#include "platform/sim/sim_modem.h"

namespace cs {
namespace {

// Adds a SimModem on the fixture's clock and serial line, collecting what reaches the far end in
// peer.
class HangUpTest : public ModemFixture {
 protected:
  HangUpTest() {
    modem.ConnectPeer([this](std::string_view b) { peer += b; });
  }
  // Stores a profile with the given DTR mode and s[2] value, then takes the modem online; 701
  // passes 128 to disable the escape.
  void Online(int dtr_mode, int escape_register = 43) {
    sim::ModemProfile p;
    p.dtr_mode = dtr_mode;
    p.s[2] = escape_register;
    modem.SetStoredProfile(p);
    modem.BeginOnline();
  }

  sim::SimModem modem{m.clock, m.serial};
  std::string peer;
};

TEST_F(HangUpTest, BreaksTheConnectionTheWayTheModemAllows) {
  const std::vector<bool> dtr_blip{false, true};
  // 900 recorded drops of DTR and a final raise: with DTR ignored, HangUp keeps dropping DTR this
  // many times before it turns to the escape code.
  std::vector<bool> dtr_900(900, false);
  dtr_900.push_back(true);
  struct Case {
    const char* what;
    setting::HangupMethod method;
    int dtr_mode;
    double quiet_before;  // seconds without data before the hang-up
    std::vector<bool> dtr;
    std::string to_caller;
    std::vector<std::string> commands;
    // When false the port is marked as leaving DTR requests unanswered, and the expected DTR
    // history is empty.
    bool dtr_trusted = true;
  } cases[] = {
      {"DTR hangs up", setting::HangupMethod::DtrFirst, 2, 2, dtr_blip, "", {}},
      {"DTR hangs up and resets", setting::HangupMethod::DtrFirst, 3, 2, dtr_blip, "", {}},
      {"escape only", setting::HangupMethod::EscapeOnly, 2, 2, {}, "+++", {"ATH0"}},
      {"DTR ignored, then escape", setting::HangupMethod::DtrFirst, 0, 0, dtr_900, "+++", {"ATH0"}},
      // Too soon after data: the first "+++" and "ATH0" are data; the second round works.
      {"escape needs a second round",
       setting::HangupMethod::EscapeOnly,
       2,
       0,
       {},
       "+++ATH0\r+++",
       {"ATH0"}},
      // A port that leaves DTR requests unanswered is hung up by the escape code alone.
      {"DTR untrusted, escape instead",
       setting::HangupMethod::DtrFirst,
       2,
       2,
       {},
       "+++",
       {"ATH0"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine per row, so DTR history, sent bytes and the clock start clean; the fixture's
    // own modem is not used here.
    sim::SimMachine fresh;
    Door d(fresh.machine, dir);
    sim::SimModem mo(fresh.clock, fresh.serial);
    std::string far;
    mo.ConnectPeer([&](std::string_view b) { far += b; });
    fresh.serial.Open(PortSettings{});
    fresh.serial.SetCarrierWatch(CarrierWatchMode::GiveUp);
    fresh.serial.SetDtrUntrusted(!c.dtr_trusted);
    sim::ModemProfile p;
    p.dtr_mode = c.dtr_mode;
    mo.SetStoredProfile(p);
    mo.BeginOnline();
    // 0 seconds in "escape needs a second round" makes the first "+++" arrive too soon after data.
    fresh.clock.Advance(c.quiet_before);

    HangUp(d, c.method);
    EXPECT_FALSE(mo.Carrier());
    EXPECT_TRUE(fresh.serial.CarrierLost());
    EXPECT_EQ(fresh.serial.DtrHistory(), c.dtr);
    // Whatever the method, DTR is left raised after the hang-up.
    EXPECT_TRUE(fresh.serial.Dtr());
    EXPECT_EQ(far, c.to_caller);
    EXPECT_EQ(mo.Commands(), c.commands);
    EXPECT_EQ(d.InactivityLimit, 5);
  }
}

// The fixture's modem was never taken online, so HangUp drops and raises DTR once, sends no bytes,
// and takes 8 ticks in all.
TEST_F(HangUpTest, CarrierAlreadyGoneDropsDtrForOnePauseAndSendsNothing) {
  HangUp(door, setting::HangupMethod::DtrFirst);
  EXPECT_EQ(m.serial.DtrHistory(), (std::vector<bool>{false, true}));
  EXPECT_EQ(m.serial.Sent(), "");
  EXPECT_NEAR(Elapsed(), 8 * sim::SimClock::kTick, 1e-6);
}

TEST_F(HangUpTest, CarrierThatWillNotDropEndsTheSession) {
  Online(/*dtr_mode=*/0, /*escape_register=*/128);  // DTR ignored, escape disabled
  EXPECT_THROW(HangUp(door, setting::HangupMethod::DtrFirst), SessionStop);
  // 901 entries: the same 900 drops and final raise as dtr_900, before ten escape rounds fail.
  EXPECT_EQ(m.serial.DtrHistory().size(), 901u);
  std::string rounds;
  for (int i = 0; i < 10; ++i) rounds += "+++ATH0\r";
  EXPECT_EQ(peer, rounds);  // every escape and every ATH0 went to the caller as data
  // The failure message must be the very first thing in the log.
  EXPECT_EQ(Log().find("  !!! Unable to disconnect !!!\r\n  Returning caller to BBS.\r\n"), 0u);
  EXPECT_EQ(door.InactivityLimit, 5);
}

}  // namespace
}  // namespace cs
