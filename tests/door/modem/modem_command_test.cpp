/*
 * Tests MatchResponse and ModemCommand. ModemCommand sends a command and reads response lines
 * until one matches a result code, the timeout runs out, or ESC is pressed locally. The first
 * tests deliver scripted bytes to a bare serial port at set times. Later tests run against a
 * simulated modem: commands and dials, an online modem, one switched off or quiet, and local keys
 * during the wait. A last test measures character pacing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "door/modem/modem.h"
#include "modem_fixture.h"
#include "platform/sim/sim_modem.h"

namespace cs {
namespace {

using sim::DialOutcome;
using sim::SimModem;

// The order of the table decides ties: "RING RINGING" gives Pending because RINGING is tried
// before RING. "CONNECT 14400" gives plain Connect because no row names that speed. Matching is
// case-sensitive.
TEST(MatchResponse, FirstRowWhoseTextTheLineContainsWins) {
  // MatchResponse returns this second argument unchanged when a line matches no row.
  const ModemResult kept = ResultNoAnswer;  // what a line that matches nothing leaves
  const std::pair<std::string, int> cases[] = {
      {"OK", ResultOk},
      {"RINGING", ResultPending},
      {"RING", ResultRing},
      {"RING RINGING", ResultPending},
      {"NO CARRIER", ResultNoCarrier},
      {"ERROR", ResultError},
      {"CONNECT 1200", ResultConnect1200},
      {"CONNECT 1200/ARQ", ResultConnect1200},
      {"NO DIALTONE", ResultNoDialTone},
      {"NO DIAL TONE", ResultNoDialTone},
      {"BUSY", ResultBusy},
      {"NO ANSWER", ResultNoAnswer},
      {"CONNECT 2400", ResultConnect2400},
      {"CONNECT 2400/REL", ResultConnect2400},
      {"CONNECT 4800", ResultConnect4800},
      {"CONNECT 9600", ResultConnect9600},
      {"CONNECT 19200", ResultConnect19200},
      {"CONNECT", ResultConnect},
      {"CONNECT 14400", ResultConnect},
      {"CONNECT 38400", ResultConnect},
      {std::string("\0\xFFOK\x80", 5), ResultOk},
      {"", kept},
      {"ATDT5551234", kept},
      {"connect 2400", kept},  // the modem sends upper case; nothing else is taken
      {"\x01\xFE~~{", kept},
  };
  for (const auto& [line, code] : cases) EXPECT_EQ(MatchResponse(line, kept), code) << line;
}

class ModemCommandTest : public ModemFixture {};

// Bytes arriving from a modem at given seconds after the command was started.
using Arrivals = std::vector<std::pair<double, std::string>>;

// Rows show that a line counts only once a carriage return ends it ("no carriage return" times
// out), and that noise bytes around a code do not stop the match.
TEST_F(ModemCommandTest, ResponsesFromTheLineGiveTheirCodeWithinTheTimeOut) {
  Arrivals endless;
  // RINGING every half second for 200 seconds; the row expects Pending at 60, so repeated RINGING
  // never extends the timeout.
  for (double t = 0.5; t < 200; t += 0.5) endless.push_back({t, "\r\nRINGING\r\n"});
  struct Case {
    const char* what;
    Arrivals arrivals;
    int timeout;
    ModemResult result;
    double ends_after;  // simulated seconds (a response line takes a tick per character)
  } cases[] = {
      {"ok", {{0.5, "\r\nOK\r\n"}}, 10, ResultOk, 0.5},
      {"ringing then no answer",
       {{2, "\r\nRINGING\r\n"}, {8, "\r\nNO ANSWER\r\n"}},
       60,
       ResultNoAnswer,
       8},
      {"ringing alone", {{2, "\r\nRINGING\r\n"}}, 10, ResultPending, 10},
      {"ring and ringing on one line", {{2, "RING RINGING\r"}}, 10, ResultPending, 10},
      {"incoming ring", {{1, "\r\nRING\r\n"}}, 60, ResultRing, 1},
      {"no carriage return", {{1, "OK"}}, 5, ResultPending, 5},
      {"line noise", {{1, std::string("\0\xFF\x80~{\x1B[\r\n\0", 10)}}, 5, ResultPending, 5},
      {"noise around a code", {{1, std::string("\0\xFFOK\x80\r", 6)}}, 5, ResultOk, 1},
      {"faster modem", {{3, "\r\nCONNECT 14400\r\n"}}, 60, ResultConnect, 3},
      {"error correction", {{3, "\r\nCONNECT 1200/ARQ\r\n"}}, 60, ResultConnect1200, 3},
      {"endless ringing", endless, 60, ResultPending, 60},
      {"silence", {}, 10, ResultPending, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double t0 = m.clock.Now();
    for (const auto& [at, bytes] : c.arrivals)
      m.clock.ScheduleAt(t0 + at, [this, b = bytes] { m.serial.Deliver(b); });
    EXPECT_EQ(ModemCommand(door, "AT", c.timeout), c.result);
    // The 1.5-second margin allows for the tick each received character costs.
    EXPECT_NEAR(m.clock.Now() - t0, c.ends_after, 1.5);
    // Moves past any arrivals still scheduled (endless ones run to 199.5 seconds) so they do not
    // reach the next row's command.
    m.clock.Advance(300);  // let what is left of the script pass
  }
}

// The echoed "ATH0" is shown as a line, the blank lines from "\r\r\n\r\n" are not, and only the
// command and a CR go out on the line.
TEST_F(ModemCommandTest, ShowsEachNonEmptyResponseLineLocallyAndStampsWaitStart) {
  m.clock.ScheduleIn(1, [this] { m.serial.Deliver("ATH0\r\r\n\r\nOK\r\n"); });
  EXPECT_EQ(ModemCommand(door, "ATH0", 5), ResultOk);
  EXPECT_EQ(m.screen.Text().substr(0, 10), "ATH0\nOK\n\n\n");  // empty lines are not shown
  EXPECT_EQ(m.serial.Sent(), "ATH0\r");
  EXPECT_NEAR(door.WaitStart, started + 3 * sim::SimClock::kTick, 1.0);
}

class ModemCommandWithModemTest : public ModemFixture {
 protected:
  // Line::kModem attaches a simulated modem to the fixture's serial line, reached through Modem().
  ModemCommandWithModemTest() : ModemFixture(testing::Line::kModem) {
    modem.ConnectPeer([this](std::string_view b) { peer += b; });
  }
  SimModem& modem = Modem();
  std::string peer;
};

// Rows show S7=999 answered with ERROR, a dial with no script ending in NO CARRIER, and silence or
// endless ringing giving Pending at the timeout.
TEST_F(ModemCommandWithModemTest, CommandsAndDialsAgainstTheModem) {
  // NO ANSWER arrives at 40 seconds, with RINGING every 6 seconds before it, inside the 60-second
  // timeout.
  DialOutcome ringing = DialOutcome::Result("NO ANSWER", 40);
  ringing.ringing_every = 6;
  struct Case {
    const char* command;
    std::optional<DialOutcome> outcome;
    int timeout;
    ModemResult result;
  } cases[] = {
      {"AT&D3&C1Q0V1E0S7=50M1", std::nullopt, 10, ResultOk},
      {"ATS7=999", std::nullopt, 10, ResultError},
      {"ATDT5551234", DialOutcome::Connect("CONNECT 2400"), 60, ResultConnect2400},
      {"ATDT5551234", DialOutcome::Connect("CONNECT 1200/ARQ"), 60, ResultConnect1200},
      {"ATDT5551234", DialOutcome::Connect("CONNECT 9600"), 60, ResultConnect9600},
      {"ATDP5551234", DialOutcome::Result("BUSY"), 60, ResultBusy},
      {"ATDT5551234", ringing, 60, ResultNoAnswer},
      {"ATDT5551234", DialOutcome::Result("NO DIALTONE"), 60, ResultNoDialTone},
      {"ATDT5551234", DialOutcome::Result("RING", 1), 60, ResultRing},
      {"ATDT5551234", std::nullopt, 60, ResultNoCarrier},  // nobody answers within S7
      {"ATDT5551234", DialOutcome::Silence(), 60, ResultPending},
      {"ATDT5551234", DialOutcome::EndlessRinging(2), 60, ResultPending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Scripts the outcome of the next dial; rows without one use the modem's default behaviour.
    if (c.outcome) modem.ScriptDial(*c.outcome);
    const double t0 = m.clock.Now();
    EXPECT_EQ(ModemCommand(door, c.command, c.timeout), c.result);
    EXPECT_LE(m.clock.Now() - t0, c.timeout + 1.0);
    // The modem's last recorded command equals the one sent, so the whole command reached it.
    EXPECT_EQ(modem.Commands().back(), c.command);
    // Whatever the call came to, put the modem back on hook for the next case.
    m.serial.SetDtr(false);
    m.clock.Advance(1);
    m.serial.SetDtr(true);
    // A default profile also undoes what the configuration and S7 rows set.
    modem.SetStoredProfile(sim::ModemProfile{});
  }
}

// An online modem passes the command on as data, so no response comes and the 5-second timeout
// gives Pending; the carrier stays up.
TEST_F(ModemCommandWithModemTest, OnlineACommandIsDataForTheCallerAndGetsNoAnswer) {
  modem.BeginOnline();
  EXPECT_EQ(ModemCommand(door, "ATH0", 5), ResultPending);
  EXPECT_EQ(peer, "ATH0\r");
  EXPECT_FALSE(m.serial.CarrierLost());
}

TEST_F(ModemCommandWithModemTest, ModemThatCannotBeReachedGivesUpAtTheTimeOut) {
  // Switched off: CTS and DCD are off, so the driver refuses every character.
  modem.SetPowered(false);
  EXPECT_EQ(ModemCommand(door, "AT", 10), ResultPending);
  EXPECT_NEAR(Elapsed(), 10, 1.0);
  // Switched on but quiet (Q1): it takes the command and says nothing.
  modem.SetPowered(true);
  // Q1: the modem accepts commands but sends no result codes, so the wait runs to the timeout.
  sim::ModemProfile quiet;
  quiet.quiet = true;
  modem.SetStoredProfile(quiet);
  EXPECT_EQ(ModemCommand(door, "ATZ", 10), ResultPending);
  EXPECT_EQ(modem.Commands().back(), "ATZ");
}

// Each key is pressed 3 seconds into a silent dial: ESC aborts at once, while 'x' and the extended
// left key are ignored until the 20-second timeout.
TEST_F(ModemCommandWithModemTest, LocalKeysDuringTheWait) {
  struct Case {
    Key key;
    ModemResult result;
    double ends_after;
  } cases[] = {
      {Key{kEsc, 1}, ResultAborted, 3},
      {Key{'x', 45}, ResultPending, 20},
      {kLeft, ResultPending, 20},  // an extended key is never ESC
  };
  for (const auto& c : cases) {
    modem.ScriptDial(DialOutcome::Silence());
    const double t0 = m.clock.Now();
    m.keyboard.Press(c.key, t0 + 3);
    EXPECT_EQ(ModemCommand(door, "ATDT5551234", 20), c.result) << c.key.ch;
    EXPECT_NEAR(m.clock.Now() - t0, c.ends_after, 1.0);
    m.serial.SetDtr(false);
    m.clock.Advance(1);
    m.serial.SetDtr(true);
  }
}

// Presses ESC in the very pass in which the door has just taken in a response line (the door
// shows a line on the local screen as it recognises it).
class EscWhenShown : public Keyboard {
 public:
  EscWhenShown(sim::SimKeyboard& inner, TextScreen& screen, std::string text)
      : inner_(inner), screen_(screen), text_(std::move(text)) {}
  // Returns ESC once, the first time the local screen shows the text, and otherwise reads from the
  // wrapped keyboard.
  std::optional<Key> ReadKey() override {
    if (!fired_ && screen_.Text().find(text_) != std::string::npos) {
      fired_ = true;
      return Key{kEsc, 1};
    }
    return inner_.ReadKey();
  }
  // Peeking goes straight to the wrapped keyboard and never shows the injected ESC.
  std::optional<Key> PeekKey() override { return inner_.PeekKey(); }

 private:
  sim::SimKeyboard& inner_;
  TextScreen& screen_;
  std::string text_;
  bool fired_ = false;
};

TEST_F(ModemCommandWithModemTest, EscInTheSamePassAsAConnectAborts) {
  EscWhenShown keys(m.keyboard, m.screen, "CONNECT 2400");
  // A machine sharing the fixture's devices except for the keyboard, so the door reads keys
  // through the wrapper.
  Machine with_keys{m.clock, keys, m.screen, m.serial, &m.shell};
  Door d(with_keys, dir);
  modem.ScriptDial(DialOutcome::Connect("CONNECT 2400", 10));
  // ESC in the pass that showed CONNECT 2400 wins over the connect result.
  EXPECT_EQ(ModemCommand(d, "ATDT5551234", 60), ResultAborted);
  EXPECT_TRUE(modem.Carrier());  // the modem did connect; the door was told to give up
}

// Records when each character reaches the far end of the cable.
class StampingLine : public sim::LineDevice {
 public:
  explicit StampingLine(sim::SimClock& clock) : clock_(clock) {}
  // Records the simulated time at which each character leaves the port.
  void FromDte(char) override { at.push_back(clock_.Now()); }
  void DtrChanged(bool) override {}
  bool Dcd() const override { return false; }
  std::vector<double> at;

 private:
  sim::SimClock& clock_;
};

// Measures the delay CharacterPacing puts between the characters of a command.
TEST_F(ModemCommandTest, PacingSpacesTheCommandsCharacters) {
  for (int pacing : {0, 1000}) {
    StampingLine line(m.clock);
    m.serial.Attach(&line);
    door.cfg.CharacterPacing = pacing;
    ModemCommand(door, "ATZ", 1);
    // "ATZ" and its CR make four characters.
    ASSERT_EQ(line.at.size(), 4u);
    // Three gaps between four characters: pacing 1000 gives 3 × 1000 × 64 µs = 0.192 s, and pacing
    // 0 sends them all at the same instant.
    EXPECT_NEAR(line.at[3] - line.at[0], 3 * pacing * 64e-6, 1e-6) << pacing;
    // Detaches the stamping line so the next pacing value starts on a clean line.
    m.serial.Attach(nullptr);
  }
}

}  // namespace
}  // namespace cs
