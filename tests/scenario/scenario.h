#pragma once

// A whole session on the simulated machine: a temporary BBS folder (CS.CFG, DORINFO1.DEF,
// EXITINFO.BBS, USERS.BBS and whatever a road adds), the simulated Hayes modem on line with a
// simulated caller, and the door run from start-up until it ends. A road is a few settings, a
// script of what the caller types when his screen shows a text, and the dial outcomes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "door/base/door.h"
#include "platform/sim/sim_caller.h"
#include "platform/sim/sim_machine.h"
#include "platform/sim/sim_modem.h"
#include "tests/support/bbs_folder.h"
#include "tests/support/door_rig.h"
#include "tests/support/screen_text.h"

namespace cs::testing {

// The caller as the BBS hands him to the door.
struct CallerRecord {
  std::string name_first = "JOHN", name_last = "CALLER";
  std::string data = "555-1234";  // as stored in EXITINFO.BBS
  std::string voice = "314-555-9876";
  std::string password = "SECRET";  // BBS log-on password
  std::string security = "10";      // drop-file level
  std::string baud = "2400";        // drop-file speed; "0" is a caller at the console
  int graphics = 1;                 // drop-file ANSI flag
  int screen_length = 24;
  std::uint8_t flags[4] = {0x00, 0x81, 0xFF, 0x10};
};

// The settings every road starts from: the editor's defaults with the BBS files in the folder.
Settings RoadSettings();

// EXITINFO.BBS bytes with a number patched in place, for building expected files.
void PatchU16(std::string& bytes, std::size_t offset, std::uint16_t value);

class RoadRig {
 public:
  RoadRig();
  ~RoadRig();
  RoadRig(const RoadRig&) = delete;
  RoadRig& operator=(const RoadRig&) = delete;

  // --- before the run ---
  Settings settings = RoadSettings();
  CallerRecord caller_record;
  Date date{1990, 12, 10};  // a Monday
  double time_of_day = 12 * 3600.0;
  std::string users_bbs;  // empty: only the caller's own record

  // What the caller types when his screen has shown `shown` (after the previous step). In
  // `typed`, "{pw}" stands for the session password the door showed him.
  void Say(std::string shown, std::string typed);
  // The caller hangs up when his screen has shown `shown` (`delay` seconds later).
  void HangUpWhen(std::string shown, double delay = 0);
  // The sysop presses `key` on the local keyboard when the row of the local cursor shows
  // `shown` (local sessions, and ESC while dialing).
  void Local(std::string shown, int key);
  // Runs `action` on every clock tick of the session until it returns true (for what happens
  // on the sysop's side or to the modem at a given moment).
  void Whenever(std::function<bool()> action);
  // The local screen as it stood when the modem received dial command number `n` (1-based).
  void SnapshotAtDial(std::size_t n, std::string& screen);

  // The next dial commands end like this, in order.
  void Dials(std::vector<sim::DialOutcome> outcomes);

  // The usual answers of a caller who goes along: ENTER to go on, the system's area code for
  // a seven-digit data number, no simulation, the data number, not a toll call, and ENTER to
  // be called back.
  void AnswerBriefing(const std::string& could_be = "\r");
  // The same answers up to the offer of the ATA simulation, which is left unanswered.
  void AnswerUpToSimulation();
  // Both passwords typed right (the log-on password in lower case).
  void AnswerPasswords();

  // The whole session, until it ends. Lays the folder out first.
  void RunSession();

  // --- after the run ---
  std::vector<std::string> LogLines() const;
  // Event lines only (two leading blanks), in order.
  std::vector<std::string> Events() const;
  std::string ExitInfoFile() const { return folder.Read("EXITINFO.BBS"); }
  // EXITINFO.BBS as the BBS left it before the session.
  std::string original_exit_info;
  // Everything the door sent the caller, escape sequences removed.
  std::string Seen() const;
  int TimesSeen(const std::string& text) const;
  // What the door sent after it had seen the carrier lost, with the modem commands ("+++" and
  // AT command lines) taken out: empty when the modem in command mode was sent nothing else.
  std::string SentAfterCarrierLoss() const;

  // The sysop's keyboard as the door sees it: the scripted one, noting what the local screen
  // looked like when the door last took a key.
  struct TappedKeyboard : Keyboard {
    TappedKeyboard(sim::SimKeyboard& k, TextScreen& s) : keys(k), screen(s) {}
    std::optional<Key> ReadKey() override {
      auto key = keys.ReadKey();
      if (key) version_at_take = screen.Version();
      return key;
    }
    std::optional<Key> PeekKey() override { return keys.PeekKey(); }
    sim::SimKeyboard& keys;
    TextScreen& screen;
    std::uint64_t version_at_take = ~std::uint64_t{0};
  };

  // The simulated clock as the door sees it, numbering the door's waits: every pause (in
  // seconds or ticks) is one, and so is every run of tick waits (a prompt, a wait for the
  // modem) that no output to the line interrupts.
  struct CountingClock : Clock {
    explicit CountingClock(sim::SimClock& c) : clock(c) {}
    double TimeOfDay() override { return clock.TimeOfDay(); }
    Date Today() override { return clock.Today(); }
    void WaitSeconds(double seconds) override {
      Begin(false);
      clock.WaitSeconds(seconds);
    }
    void WaitTicks(int ticks) override {
      Begin(false);
      clock.WaitTicks(ticks);
    }
    void WaitNextTick() override {
      Begin(true);
      clock.WaitNextTick();
    }
    void WaitRetrace() override { clock.WaitRetrace(); }
    void WaitFineUnits(int units) override { clock.WaitFineUnits(units); }

    sim::SimClock& clock;
    int waits = 0;
    // Called with a wait's number (1-based) as it begins.
    std::function<void(int)> on_wait;
    // A count that grows with everything the door sends down the line.
    std::function<std::size_t()> line_activity;

   private:
    void Begin(bool polling) {
      const std::size_t activity = line_activity ? line_activity() : 0;
      if (polling && polling_ && activity == activity_) return;
      polling_ = polling;
      activity_ = activity;
      ++waits;
      if (on_wait) on_wait(waits);
    }
    bool polling_ = false;
    std::size_t activity_ = 0;
  };

  // The door's serial port, keeping what the door sent after it had seen the carrier lost
  // (a carrier test that found it gone) until a carrier was back. A modem without a carrier
  // is in command mode: nothing but modem commands may reach it then.
  struct WatchedSerial : SerialPort {
    explicit WatchedSerial(sim::SimSerialPort& p) : port(p) {}
    bool Open(const PortSettings& wanted) override { return port.Open(wanted); }
    void Close() override { port.Close(); }
    bool IsOpen() const override { return port.IsOpen(); }
    std::string LastError() const override { return port.LastError(); }
    std::string Warning() const override { return port.Warning(); }
    bool ReportsCarrier() const override { return port.ReportsCarrier(); }
    bool DtrTrusted() const override { return port.DtrTrusted(); }
    void DiscardInput() override { port.DiscardInput(); }
    int Available() override { return port.Available(); }
    int ReadChar() override { return port.ReadChar(); }
    bool SendChar(char c) override {
      if (lost_seen && !port.CarrierLost()) lost_seen = false;
      if (lost_seen) after_loss += c;
      return port.SendChar(c);
    }
    bool CarrierLost() override {
      const bool lost = port.CarrierLost();
      if (lost) lost_seen = true;
      return lost;
    }
    void SetDtr(bool on) override { port.SetDtr(on); }
    void SetCarrierWatch(CarrierWatchMode mode) override { port.SetCarrierWatch(mode); }

    sim::SimSerialPort& port;
    bool lost_seen = false;
    std::string after_loss;
  };

  // The one rig with the modem on the line and the caller behind it; the door sees the
  // keyboard, the clock and the port above in place of the simulated ones.
  struct World : DoorRig {
    World(Date date, double time, const std::filesystem::path& road_folder);
    TappedKeyboard keyboard{sim.keyboard, sim.screen};
    CountingClock clock{sim.clock};
    WatchedSerial serial{sim.serial};
    sim::SimModem& modem = Modem();
  };
  // Built on first use with the date and time above.
  World& world();
  sim::SimModem& modem() { return world().modem; }
  sim::SimCaller& caller() { return world().caller; }

  TempFolder folder;

 private:
  struct Step {
    std::string shown, typed;
    bool hang_up = false;
    double delay = 0;
  };
  struct LocalStep {
    std::string shown;
    int key;
  };
  void LayOut();
  void Received();
  void PushCallerSteps();
  void WatchLocal();
  void Tick();

  std::unique_ptr<World> world_;
  std::vector<Step> steps_;
  std::size_t pushed_ = 0;
  std::string session_password_;
  std::size_t password_scan_from_ = 0;
  std::vector<LocalStep> local_steps_;
  std::size_t local_next_ = 0;
  std::vector<std::function<bool()>> tick_actions_;
};

class Road : public ::testing::Test, public RoadRig {};

}  // namespace cs::testing
