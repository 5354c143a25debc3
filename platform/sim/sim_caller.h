#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ansi_terminal.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_serial.h"
#include "platform/text_screen.h"

namespace cs::sim {

// The caller at the far end of the line: an 80 x 25 ANSI terminal that shows what the door
// sends, and a person who types, by hand or by a script of "when the screen shows this, type
// that". Plug it into a line: the line calls Receive() with the bytes the door transmits and
// sets `to_line` (and `hang_up`) so that the caller's keys (and hanging up) reach it.
class SimCaller {
 public:
  explicit SimCaller(SimClock& clock);
  SimCaller(const SimCaller&) = delete;
  SimCaller& operator=(const SimCaller&) = delete;

  // --- the line ---
  // Bytes arriving from the line.
  void Receive(std::string_view bytes);
  // Where typed bytes go (and the terminal's answers to status requests).
  std::function<void(std::string_view)> to_line;
  // Puts the receiver down; set by the line the caller sits on.
  std::function<void()> hang_up;

  // --- what the caller sees ---
  const TextScreen& Screen() const { return screen_; }
  const Cell& At(int row, int col) const { return screen_.At(row, col); }
  int Foreground(int row, int col) const { return At(row, col).attr & 15; }
  int Background(int row, int col) const { return (At(row, col).attr >> 4) & 7; }
  bool Blinks(int row, int col) const { return (At(row, col).attr & 128) != 0; }
  // One row without its trailing blanks.
  std::string Row(int row) const;
  // All rows joined with '\n', trailing blanks removed.
  std::string Text() const { return screen_.Text(); }
  bool Shows(std::string_view text) const;
  int CursorRow() const { return screen_.CursorRow(); }
  int CursorCol() const { return screen_.CursorCol(); }
  // Every byte received, unchanged.
  const std::string& Received() const { return received_; }
  // The same bytes with the ANSI control sequences (ESC [ ... final) taken out: the text as
  // it was sent, in order, whatever has scrolled off the screen since. Kept as the bytes
  // arrive, so reading it costs nothing however long the session.
  const std::string& ReceivedText() const { return received_text_; }

  // --- typing ---
  // Seconds between two typed characters (0: a whole text arrives at once).
  void SetTypingInterval(double seconds) { interval_ = seconds; }
  // Types the bytes, starting `delay` seconds from now.
  void Type(std::string_view bytes, double delay = 0);
  // Puts the receiver down `delay` seconds from now.
  void HangUp(double delay = 0);

  // --- script ---
  // When `shown` has been drawn on the screen since the previous step (or the start), types
  // `typed` after `delay` seconds. Steps run in the order given, each once.
  void When(std::string shown, std::string typed, double delay = 0.5);
  // When `shown` has been drawn, hangs up after `delay` seconds.
  void HangUpWhen(std::string shown, double delay = 0);
  // Every step of the script has run.
  bool ScriptDone() const { return steps_.empty(); }

 private:
  struct Step {
    std::string shown;
    std::string typed;
    double delay = 0;
    bool hang_up = false;
  };
  void Drawn(char c);
  void RunScript();
  void Send(const std::string& bytes);

  SimClock& clock_;
  TextScreen screen_;
  AnsiTerminal terminal_;
  std::string received_;
  std::string received_text_;
  enum class Escape { kNone, kEsc, kSequence } escape_ = Escape::kNone;
  double interval_ = 0.05;
  std::deque<Step> steps_;
  std::string drawn_;            // what was drawn since the last step ran
  std::size_t search_from_ = 0;  // where the current step's text may still begin in drawn_
};

// A line with no modem: the door's port is wired straight to the caller, with the carrier up
// until the caller (or the test) hangs up. DTR changes are not acted on.
class DirectLine : public LineDevice {
 public:
  DirectLine(SimSerialPort& port, SimCaller& caller);
  ~DirectLine() override;
  DirectLine(const DirectLine&) = delete;
  DirectLine& operator=(const DirectLine&) = delete;

  void Hangup() { up_ = false; }
  bool Connected() const { return up_; }

  void FromDte(char c) override;
  void DtrChanged(bool) override {}
  bool Dcd() const override { return up_; }

 private:
  SimSerialPort& port_;
  SimCaller& caller_;
  bool up_ = true;
};

}  // namespace cs::sim
