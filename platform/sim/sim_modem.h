#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/at_command.h"
#include "platform/sim/escape_code.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_serial.h"

namespace cs::sim {

// How the far end answers one dial command (times in seconds after the dial string's CR).
struct DialOutcome {
  double at = 0;             // when the final result comes
  std::string result;        // final result line ("CONNECT 2400", "BUSY", ...); empty: none
  bool connects = false;     // the final result brings the carrier up
  double ringing_every = 0;  // > 0: "RINGING" is reported this often until the call ends
  bool gives_up = true;      // the modem ends the call itself after S7 seconds without carrier

  // The far end answers and the modems connect.
  static DialOutcome Connect(std::string text = "CONNECT 2400", double at = 15);
  // The call ends with a result line and no carrier ("BUSY", "NO ANSWER", "NO DIALTONE", an
  // incoming "RING" that stops the dial, "NO CARRIER").
  static DialOutcome Result(std::string text, double at = 5);
  // A modem that never says anything and never gives up by itself.
  static DialOutcome Silence();
  // A modem that reports "RINGING" for ever and never gives up by itself.
  static DialOutcome EndlessRinging(double every = 6);
};

// The modem's settings that AT commands change and that a reset restores.
struct ModemProfile {
  bool echo = true;       // E
  bool verbal = true;     // V
  bool quiet = false;     // Q
  int speaker = 1;        // M
  int dcd_mode = 1;       // &C: 0 DCD always on, 1 DCD follows the carrier
  int dtr_mode = 2;       // &D: 0 ignore, 1 to command mode, 2 hang up, 3 hang up and reset
  bool xon_xoff = false;  // &K4: XON/XOFF from the computer pause the modem's output
  std::array<int, 64> s = DefaultRegisters();

  static std::array<int, 64> DefaultRegisters();
};

// A Hayes-compatible modem on the far end of the simulated serial cable. It parses what the
// door sends like a real modem: AT command lines in command mode, plain data while online (a
// command typed online goes to the far end), "+++" only with a guard time of silence on both
// sides. Dials end as scripted per call; timings run on the SimClock's event queue.
class SimModem : public LineDevice {
 public:
  enum class State { kIdle, kDialing, kAnswering, kOnline, kOnlineCommand };

  // Attaches itself to the port as its line device.
  SimModem(SimClock& clock, SimSerialPort& port);
  ~SimModem() override;
  SimModem(const SimModem&) = delete;
  SimModem& operator=(const SimModem&) = delete;

  // --- scripting ---
  // The outcome of the next dial command not yet scripted. An unscripted dial finds no
  // carrier: "NO CARRIER" after S7 seconds.
  void ScriptDial(DialOutcome outcome);
  // A call comes in now: "RING" every 6 seconds, `rings` times, while the modem is idle and on
  // hook. ATA (or S0 rings) answers it and connects with `connect`.
  void IncomingCall(int rings = 5, std::string connect = "CONNECT 2400");
  // The modem is already on line with a caller (as the BBS leaves it when the door starts).
  void BeginOnline(std::string connect = "CONNECT 2400");
  // The profile that a reset (ATZ, &D3) loads; it also becomes the current settings now.
  void SetStoredProfile(const ModemProfile& profile);
  void SetCts(bool on) { cts_ = on; }
  // A modem switched off answers nothing, holds CTS and DCD off and forgets its call.
  void SetPowered(bool on);
  // Bytes the modem passes to the computer whatever its state: line noise, a garbled or
  // half result line.
  void Noise(std::string_view bytes);
  // The carrier fades for `seconds` and comes back on the same call (a bad line); nothing
  // happens unless a call is up.
  void CarrierBlip(double seconds);

  // --- far end ---
  // Online bytes from the door go to `to_peer`.
  void ConnectPeer(std::function<void(std::string_view)> to_peer) { to_peer_ = std::move(to_peer); }
  // The caller's bytes, delivered to the door while online.
  void FromPeer(std::string_view bytes);
  // The caller's side drops the carrier.
  void PeerHangsUp();

  // The far end's own modem, when one is modelled. A dial with no scripted outcome rings it
  // (`ring`), and it connects the call with FarEndAnswers; `call_ended` tells it that this
  // side ended the call or gave up dialing, `connected` that a scripted dial connected.
  struct FarEnd {
    std::function<void()> ring;
    std::function<void()> call_ended;
    std::function<void(const std::string& connect)> connected;
  };
  void ConnectFarEnd(FarEnd far_end) { far_end_ = std::move(far_end); }
  // The far end's modem took the call this modem is dialing.
  void FarEndAnswers(const std::string& connect);

  // --- observation ---
  // Every command line received, from its "AT" up to (not including) the CR.
  const std::vector<std::string>& Commands() const { return commands_; }
  // The text after "D" of every dial command.
  const std::vector<std::string>& Dials() const { return dials_; }
  // Every byte the modem passed to the far end.
  const std::string& SentToPeer() const { return sent_to_peer_; }
  State state() const { return state_; }
  bool Carrier() const { return carrier_; }
  const ModemProfile& Profile() const { return profile_; }

  // --- LineDevice ---
  void FromDte(char c) override;
  void DtrChanged(bool on) override;
  bool Dcd() const override { return powered_ && (profile_.dcd_mode == 0 || carrier_); }
  bool Cts() const override { return powered_ && cts_; }

 private:
  double GuardTime() const { return profile_.s[12] / 50.0; }
  // Seconds a call being set up waits for the carrier (S7, at least one).
  double CarrierWait() const { return profile_.s[7] > 0 ? profile_.s[7] : 1; }
  // Runs `action` after `in` seconds unless CancelCallEvents comes first.
  void ScheduleCallEvent(double in, std::function<void()> action);
  void CancelCallEvents();

  void CommandByte(unsigned char c);
  void OnlineByte(unsigned char c);
  void Execute(const std::string& line);
  // One command of a line: its letter, the reader just past it.
  AtStep RunCommand(char letter, AtCommandReader& reader);
  // The commands, each after its letter.
  AtStep HookCommand(AtCommandReader& reader);       // H0 hangs up, H1 takes the line
  AtStep ResetCommand(AtCommandReader& reader);      // Z
  AtStep RegisterCommand(AtCommandReader& reader);   // Sn=v, Sn?
  AtStep AmpersandCommand(AtCommandReader& reader);  // &C, &D, &K, &F, &W and the other &-ones
  AtStep DialCommand(AtCommandReader& reader);       // D and the dial string
  AtStep AnswerCommand(AtCommandReader& reader);     // A
  AtStep OnlineCommand(AtCommandReader& reader);     // O: back on line
  void StartDial(const std::string& dial_string);
  void ReportRinging(double every);
  // No carrier came within `seconds`: the call being set up (dialed or answered) ends with
  // "NO CARRIER".
  void GiveUpAfter(double seconds, State setting_up);
  void Answer();
  // Whose doing a connect or an end is: the far end's modem learns only of this side's.
  enum class ChangeBy { ThisSide, FarEnd };
  void ConnectCall(const std::string& text, ChangeBy by = ChangeBy::ThisSide);
  void EndCall(ChangeBy by = ChangeBy::ThisSide);
  void Reset();
  void Reply(const std::string& text);
  void Info(const std::string& text);
  void ToDte(std::string_view bytes);
  void Pump();
  void Ring();

  SimClock& clock_;
  SimSerialPort& port_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  ModemProfile stored_;
  ModemProfile profile_;
  State state_ = State::kIdle;
  bool carrier_ = false;
  bool powered_ = true;
  bool cts_ = true;
  bool dtr_ = true;
  std::string connect_text_;

  // Command line assembly.
  bool in_command_ = false;
  CommandStart start_;
  std::string line_;
  bool line_overflow_ = false;
  std::string last_line_;

  // Escape detection while online.
  EscapeCode escape_;
  SimClock::EventId dtr_event_ = 0;

  std::vector<SimClock::EventId> call_events_;
  std::deque<DialOutcome> script_;
  bool incoming_ = false;
  int incoming_rings_left_ = 0;
  int rings_heard_ = 0;
  std::string incoming_connect_;
  SimClock::EventId ring_event_ = 0;

  std::string to_dte_;
  bool pumping_ = false;
  bool dte_paused_ = false;

  std::function<void(std::string_view)> to_peer_;
  FarEnd far_end_;
  std::vector<std::string> commands_;
  std::vector<std::string> dials_;
  std::string sent_to_peer_;
};

}  // namespace cs::sim
