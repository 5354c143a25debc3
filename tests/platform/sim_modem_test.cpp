/*
 * Drives a simulated modem through the door's serial port on a simulated clock. Each test types AT
 * commands or data into the port, advances time, and checks what the modem sends back, its state,
 * its carrier, the port's CarrierLost, and what reaches the far end through the peer callback. The
 * fixture wires one modem to one machine. Table-driven tests build a fresh machine and modem for
 * each case so that no call or setting leaks into the next case. Most tests load a stored profile
 * with echo off so that replies can be compared byte for byte.
 */
#include "platform/sim/sim_modem.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/sim/sim_machine.h"

namespace cs::sim {
namespace {

using State = SimModem::State;

// Everything the modem has sent to the door so far.
std::string Drain(SimSerialPort& port) {
  std::string out;
  // ReadChar returns a negative value once nothing is waiting, so the loop takes exactly what has
  // been sent so far and never blocks.
  for (int c = port.ReadChar(); c >= 0; c = port.ReadChar()) out += static_cast<char>(c);
  return out;
}

// The profile of the tests: no echo.
ModemProfile Silent() {
  ModemProfile p;
  // Without echo, a reply holds only the result code and not the typed command line, which keeps
  // the expected strings short.
  p.echo = false;
  return p;
}

class SimModemTest : public ::testing::Test {
 protected:
  SimModemTest() {
    m.serial.Open(PortSettings{});
    // With GiveUp, a send that is waiting ends when the carrier drops instead of waiting on.
    // SwitchedOffItIsDeadToTheWorld relies on this when SendChar returns false.
    m.serial.SetCarrierWatch(CarrierWatchMode::GiveUp);
    // In online mode every byte the modem transmits to the far end is appended to `peer`, so tests
    // can check what crossed the line.
    modem.ConnectPeer([this](std::string_view bytes) { peer += bytes; });
  }
  // What the door's side transmits.
  void Type(std::string_view text) { m.serial.SendString(text); }
  std::string Drain() { return cs::sim::Drain(m.serial); }
  // Loading the stored profile also resets the live settings. In the command table, the case after
  // ATV0 gets no numeric reply, and the case after ATQ1 gets a full verbose ERROR.
  void Profile(ModemProfile p) { modem.SetStoredProfile(p); }

  SimMachine m;
  // Members are built in declaration order, so `m` exists before the modem takes its clock and
  // serial port.
  SimModem modem{m.clock, m.serial};
  std::string peer;
};

TEST_F(SimModemTest, CommandLinesGetTheirResultCodes) {
  // Verbose result codes come framed by CR LF on both sides.
  const std::string ok = "\r\nOK\r\n", error = "\r\nERROR\r\n";
  struct Case {
    std::string typed, reply;
  } cases[] = {
      {"AT\r", ok},
      {"at\r", ok},
      {"AT&D3&C1Q0V1E0S7=50M1\r", ok},
      {"noise before itAT\r", ok},
      {"ATX4 L2 B0 &K3 &W\r", ok},  // valid, nothing the simulation acts on
      {"ATS7?\r", "\r\n050\r\n" + ok},
      {"ATV0\r", "0\r"},
      {"ATQ1\r", ""},
      {"ATE5\r", error},
      {"AT&D4\r", error},
      {"ATS=5\r", error},
      {"ATS7=300\r", error},
      {"ATS7\r", error},
      {"AT&\r", error},
      {"AT&%\r", error},
      {"AT$\r", error},
      {std::string("AT\0\r", 4), error},
      {"AT\xE9\r", error},
      {"AT" + std::string(300, 'X') + "\r", error},
      {"ATO\r", error},      // no call to go back to
      {"ATEX\bY\b0\r", ok},  // backspace edits the line
  };
  // The profile is reset before each case so that V0, Q1 or S7 from one case cannot change the
  // reply expected in the next.
  for (const auto& c : cases) {
    Profile(Silent());
    Type(c.typed);
    // Streaming the typed line names the failing case, since several cases share the same reply.
    EXPECT_EQ(Drain(), c.reply) << "typed: " << c.typed;
  }
}

TEST_F(SimModemTest, EchoesInCommandModeAndRecordsCommandsAndDials) {
  // The fixture loads no profile here, so ATE1 is what makes the echo certain.
  Type("ATE1\r");
  EXPECT_EQ(Drain(), "ATE1\r\r\nOK\r\n");
  Type("ATE0\r");
  EXPECT_EQ(Drain(), "ATE0\r\r\nOK\r\n");  // echoed before E0 took effect
  Type("AT\r");
  EXPECT_EQ(Drain(), "\r\nOK\r\n");
  Type("ATDT9-,,,555-123-4567\r");
  // Commands keeps each command line without its CR, in the order typed, and a dial counts as one.
  // Dials keeps only what follows ATD, including the T dial-mode letter.
  EXPECT_EQ(modem.Commands(),
            (std::vector<std::string>{"ATE1", "ATE0", "AT", "ATDT9-,,,555-123-4567"}));
  EXPECT_EQ(modem.Dials(), std::vector<std::string>{"T9-,,,555-123-4567"});
}

// A silent modem on a fresh machine dials with `outcome` scripted (none: unscripted); what it
// has said two minutes later.
std::string DialAndWait(SimMachine& fresh, SimModem& mo,
                        const std::optional<DialOutcome>& outcome) {
  mo.SetStoredProfile(Silent());
  fresh.serial.Open(PortSettings{});
  // With no outcome, ScriptDial is not called and the dial runs unscripted. The table expects NO
  // CARRIER in that case.
  if (outcome) mo.ScriptDial(*outcome);
  fresh.serial.SendString("ATDT5551234\r");
  // Two minutes covers the latest scripted result in the table (NO ANSWER at 45 s) and the S7
  // give-up on the late answer.
  fresh.clock.Advance(120);
  return cs::sim::Drain(fresh.serial);
}

// The door types "+++", `gap` seconds between the pluses.
void TypePluses(SimMachine& m, double gap) {
  for (int i = 0; i < 3; ++i) {
    // There is no wait before the first plus, so `gap` applies only between pluses. Any guard time
    // before them is up to the caller.
    if (i) m.clock.Advance(gap);
    m.serial.SendChar('+');
  }
}

TEST_F(SimModemTest, DialEndsAsScripted) {
  struct Case {
    std::optional<DialOutcome> outcome;
    std::string heard;
    bool carrier;
    State state;
  } cases[] = {
      {DialOutcome::Connect("CONNECT 2400", 12), "\r\nCONNECT 2400\r\n", true, State::kOnline},
      {DialOutcome::Connect("CONNECT 1200/ARQ", 20), "\r\nCONNECT 1200/ARQ\r\n", true,
       State::kOnline},
      {DialOutcome::Result("BUSY", 4), "\r\nBUSY\r\n", false, State::kIdle},
      {DialOutcome::Result("NO ANSWER", 45), "\r\nNO ANSWER\r\n", false, State::kIdle},
      {DialOutcome::Result("NO DIALTONE", 2), "\r\nNO DIALTONE\r\n", false, State::kIdle},
      {DialOutcome::Result("RING", 1), "\r\nRING\r\n", false, State::kIdle},
      // An answer later than S7 comes too late: the modem gives up first.
      {DialOutcome::Connect("CONNECT 2400", 55), "\r\nNO CARRIER\r\n", false, State::kIdle},
      {std::nullopt, "\r\nNO CARRIER\r\n", false, State::kIdle},
      {DialOutcome::Silence(), "", false, State::kDialing},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh machine because a dial leaves the modem online or mid-call.
    SimMachine fresh;
    SimModem mo(fresh.clock, fresh.serial);
    const std::string heard = DialAndWait(fresh, mo, c.outcome);
    SCOPED_TRACE(c.heard);
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(mo.Carrier(), c.carrier);
    // Under the profile's DCD setting, the port's CarrierLost is the inverse of the modem's
    // carrier in every case.
    EXPECT_EQ(fresh.serial.CarrierLost(), !c.carrier);
    // A scripted Silence never ends the call, so the modem is still dialing after two minutes and
    // has said nothing.
    EXPECT_EQ(mo.state(), c.state);
  }
}

TEST_F(SimModemTest, GivesUpAfterS7SecondsAndReportsRingingAsItComes) {
  Profile(Silent());
  Type("ATS7=30\r");
  // Drain throws away the OK of ATS7=30 so that later checks see only call progress.
  Drain();
  DialOutcome ringing = DialOutcome::Result("NO ANSWER", 40);
  ringing.ringing_every = 6;
  modem.ScriptDial(ringing);
  Type("ATDP5551234\r");
  // Trace with RINGING every 6 s: at 6.5 s one RINGING (at 6 s) has come. Another 23 s takes the
  // clock to 29.5 s, with RINGING at 12, 18 and 24 s. Then 0.6 s more passes the 30 s set in S7,
  // which ends the call before the scripted NO ANSWER at 40 s.
  m.clock.Advance(6.5);
  EXPECT_EQ(Drain(), "\r\nRINGING\r\n");
  m.clock.Advance(23);
  EXPECT_EQ(Drain(), "\r\nRINGING\r\n\r\nRINGING\r\n\r\nRINGING\r\n");  // 12, 18, 24 s
  m.clock.Advance(0.6);                                                 // 30 s after dialing
  EXPECT_EQ(Drain(), "\r\nNO CARRIER\r\n");
}

TEST_F(SimModemTest, EndlessRingingNeverEndsByItselfButAKeystrokeAbandonsTheCall) {
  Profile(Silent());
  modem.ScriptDial(DialOutcome::EndlessRinging(1));
  Type("ATDT5551234\r");
  // Endless ringing keeps the modem dialing even 300 s later, well past S7.
  m.clock.Advance(300);
  EXPECT_EQ(modem.state(), State::kDialing);
  Drain();
  // Any keystroke while dialing abandons the call with NO CARRIER.
  Type("x");
  EXPECT_EQ(Drain(), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(modem.state(), State::kIdle);
  // Nothing more arrives after the call is abandoned; no late RINGING or result shows up.
  m.clock.Advance(10);
  EXPECT_EQ(Drain(), "");
}

TEST_F(SimModemTest, OnlineEverythingIsDataEvenACommand) {
  Profile(Silent());
  // BeginOnline puts the modem online without a dial, so the test starts straight in data mode.
  modem.BeginOnline();
  Type("ATH0\r");
  m.clock.Advance(5);
  EXPECT_EQ(peer, "ATH0\r");
  EXPECT_TRUE(modem.Carrier());
  EXPECT_TRUE(modem.Commands().empty());
  modem.FromPeer("hello");
  EXPECT_EQ(Drain(), "hello");
}

TEST_F(SimModemTest, EscapeNeedsGuardTimeOnBothSides) {
  struct Case {
    const char* what;
    double before, gap;
    bool data_after;
    int escape_register;
    bool escapes;
  } cases[] = {
      {"silence both sides", 1.5, 0.1, false, 43, true},
      {"too soon after data", 0.5, 0.1, false, 43, false},
      {"pluses too far apart", 1.5, 1.2, false, 43, false},
      {"data right after", 1.5, 0.1, true, 43, false},
      {"escape disabled", 1.5, 0.1, false, 128, false},
  };
  for (const auto& c : cases) {
    SimMachine fresh;
    SimModem mo(fresh.clock, fresh.serial);
    ModemProfile p = Silent();
    // The escape character sits in S2. The value 43 is '+' in ASCII, and the table expects 128 to
    // disable the escape.
    p.s[2] = c.escape_register;
    mo.SetStoredProfile(p);
    std::string far;
    mo.ConnectPeer([&](std::string_view b) { far += b; });
    fresh.serial.Open(PortSettings{});
    mo.BeginOnline();
    fresh.serial.SendString("data");
    fresh.clock.Advance(c.before);
    TypePluses(fresh, c.gap);
    if (c.data_after) fresh.serial.SendChar('x');
    // Two seconds of silence after the pluses supply the guard time that must follow them.
    fresh.clock.Advance(2.0);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mo.state(), c.escapes ? State::kOnlineCommand : State::kOnline);
    EXPECT_EQ(far.substr(0, 7), "data+++");  // the pluses reach the far end either way
    // ATH0 hangs up only from command mode. When the escape failed, ATH0 is plain data and the
    // carrier stays up.
    fresh.serial.SendString("ATH0\r");
    EXPECT_EQ(mo.Carrier(), !c.escapes);
  }
}

TEST_F(SimModemTest, AfterEscapeTheCallWaitsUntilHungUpOrResumed) {
  Profile(Silent());
  // The connect string given here is what ATO repeats when it returns to the call.
  modem.BeginOnline("CONNECT 2400");
  m.clock.Advance(2);
  Type("+++");
  m.clock.Advance(1.5);
  EXPECT_EQ(Drain(), "\r\nOK\r\n");
  // Data from the far end while in command mode is not delivered. The next drain holds only the
  // CONNECT.
  modem.FromPeer("lost while in command mode");
  Type("ATO\r");
  EXPECT_EQ(Drain(), "\r\nCONNECT 2400\r\n");
  EXPECT_EQ(modem.state(), State::kOnline);
  m.clock.Advance(2);
  Type("+++");
  m.clock.Advance(1.5);
  Type("ATH0\r");
  // Two OKs: one for the second escape and one for ATH0.
  EXPECT_EQ(Drain(), "\r\nOK\r\n\r\nOK\r\n");
  EXPECT_FALSE(modem.Carrier());
  EXPECT_TRUE(m.serial.CarrierLost());
}

TEST_F(SimModemTest, DroppingDtrActsAfterItsDelayAsAndDSays) {
  struct Case {
    int dtr_mode;
    double low_for;
    bool carrier;
    std::string heard;
    State state;
    bool echo;  // E0 was set before the call; a reset brings back the stored E1
  } cases[] = {
      {0, 0.5, true, "", State::kOnline, false},
      {1, 0.5, true, "\r\nOK\r\n", State::kOnlineCommand, false},
      {2, 0.5, false, "\r\nOK\r\n", State::kIdle, false},
      {3, 0.5, false, "", State::kIdle, true},
      {3, 0.02, true, "", State::kOnline, false},  // a blip shorter than S25
  };
  for (const auto& c : cases) {
    SimMachine fresh;
    SimModem mo(fresh.clock, fresh.serial);
    // A default profile is used here, not Silent, so the stored echo is on. That is how the &D3
    // reset shows up as echo coming back.
    ModemProfile p;
    p.dtr_mode = c.dtr_mode;
    mo.SetStoredProfile(p);
    fresh.serial.Open(PortSettings{});
    fresh.serial.SendString("ATE0\r");
    // The echo and OK of ATE0 are discarded so that `heard` holds only what the DTR drop caused.
    fresh.serial.DiscardInput();
    mo.BeginOnline();
    fresh.serial.SetDtr(false);
    fresh.clock.Advance(c.low_for);
    fresh.serial.SetDtr(true);
    // One second with DTR back up gives the modem time to act on the drop before the checks.
    fresh.clock.Advance(1);
    const std::string heard = cs::sim::Drain(fresh.serial);
    SCOPED_TRACE("&D" + std::to_string(c.dtr_mode) + " low " + std::to_string(c.low_for));
    EXPECT_EQ(mo.Carrier(), c.carrier);
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(mo.state(), c.state);
    EXPECT_EQ(mo.Profile().echo, c.echo);
  }
}

TEST_F(SimModemTest, DcdFollowsTheCarrierOnlyWithAndC1) {
  Profile(Silent());
  // Before any call, under the silent profile's &C1, the port sees no carrier.
  EXPECT_TRUE(m.serial.CarrierLost());
  Type("AT&C0\r");
  // &C0 holds DCD on regardless of the call.
  EXPECT_FALSE(m.serial.CarrierLost());
  Type("AT&C1\r");
  EXPECT_TRUE(m.serial.CarrierLost());
  modem.BeginOnline();
  EXPECT_FALSE(m.serial.CarrierLost());
}

TEST_F(SimModemTest, FarEndHangingUpDropsTheCarrier) {
  Profile(Silent());
  modem.BeginOnline();
  modem.PeerHangsUp();
  EXPECT_EQ(Drain(), "\r\nNO CARRIER\r\n");
  EXPECT_TRUE(m.serial.CarrierLost());
  // After the hang-up, anything the far end sends is dropped.
  modem.FromPeer("too late");
  EXPECT_EQ(Drain(), "");
}

TEST_F(SimModemTest, IncomingCallRingsAndIsAnswered) {
  Profile(Silent());
  modem.IncomingCall(3, "CONNECT 1200");
  m.clock.Advance(7);
  // Two rings arrive within 7 s, and only ATA takes the call.
  EXPECT_EQ(Drain(), "\r\nRING\r\n\r\nRING\r\n");
  Type("ATA\r");
  m.clock.Advance(5);
  // ATA connects with the connect string scripted for the incoming call.
  EXPECT_EQ(Drain(), "\r\nCONNECT 1200\r\n");
  EXPECT_FALSE(m.serial.CarrierLost());

  // Nobody calling: ATA waits S7 seconds for a carrier in vain.
  SimMachine fresh;
  SimModem mo(fresh.clock, fresh.serial);
  mo.SetStoredProfile(Silent());
  fresh.serial.Open(PortSettings{});
  mo.IncomingCall(1);
  fresh.clock.Advance(20);  // the caller has given up
  fresh.serial.SendString("ATA\r");
  // Sixty seconds outlasts S7, so ATA gives up with NO CARRIER. Only one RING came, because the
  // call offered a single ring.
  fresh.clock.Advance(60);
  EXPECT_EQ(cs::sim::Drain(fresh.serial), "\r\nRING\r\n\r\nNO CARRIER\r\n");
  EXPECT_FALSE(mo.Carrier());
}

TEST_F(SimModemTest, AutoAnswersAfterS0Rings) {
  ModemProfile p = Silent();
  p.s[0] = 2;
  Profile(p);
  modem.IncomingCall(5);
  m.clock.Advance(20);
  // With S0=2, the modem answers on the second of the five rings offered. It uses CONNECT 2400
  // because IncomingCall was given no connect string.
  EXPECT_EQ(Drain(), "\r\nRING\r\n\r\nRING\r\n\r\nCONNECT 2400\r\n");
  EXPECT_EQ(modem.state(), State::kOnline);
}

TEST_F(SimModemTest, XoffFromTheDoorPausesTheModemWithAndK4) {
  m.serial.Open(PortSettings{.handshake = HandshakeKind::CtsXonXoff});
  ModemProfile p = Silent();
  p.xon_xoff = true;
  Profile(p);
  modem.BeginOnline();
  std::string sent;
  // The 1000 bytes cycle through a to z so that any loss or reordering shows in the comparison.
  for (int i = 0; i < 1000; ++i) sent += static_cast<char>('a' + i % 26);
  modem.FromPeer(sent);
  // One throttle means the port sent one pause to the modem when its input filled. The second
  // throttle after the drain is the port letting the modem go on.
  EXPECT_EQ(m.serial.Throttles(), 1);  // the port asked for a pause
  EXPECT_EQ(m.serial.Available(), 769);
  EXPECT_EQ(Drain(), sent);  // the rest follows once the door has read enough
  EXPECT_EQ(m.serial.Throttles(), 2);
  EXPECT_TRUE(peer.empty());  // flow control is not data
}

TEST_F(SimModemTest, CtsHeldOffMakesTheDoorWait) {
  modem.BeginOnline();
  modem.SetCts(false);
  // The scheduled event raises CTS after 2 simulated seconds. Until then, Type cannot hand its
  // byte to the modem.
  m.clock.ScheduleIn(2, [&] { modem.SetCts(true); });
  const double before = m.clock.Now();
  Type("A");
  // The send waits by advancing the simulated clock, so at least 2 s must have passed.
  EXPECT_GE(m.clock.Now() - before, 2.0);
}

TEST_F(SimModemTest, SwitchedOffItIsDeadToTheWorld) {
  modem.BeginOnline();
  modem.SetPowered(false);
  EXPECT_TRUE(m.serial.CarrierLost());
  // With power off, both CTS and carrier are gone. The GiveUp carrier watch set by the fixture
  // makes the send fail.
  EXPECT_FALSE(m.serial.SendChar('A'));  // no CTS, no carrier: the driver gives up
  modem.SetPowered(true);
  Type("AT\r");
  // After power returns, echo is on, since this fixture loaded no silent profile.
  EXPECT_EQ(Drain(), "AT\r\r\nOK\r\n");
}

}  // namespace
}  // namespace cs::sim
