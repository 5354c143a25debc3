/*
 * Plays the caller on a simulated line. Received bytes are kept raw and with escape sequences
 * stripped, then drawn by a terminal whose printed characters feed a script of steps that wait for
 * a text and then type or hang up. DirectLine joins a simulated port straight to a caller while
 * its line is up.
 */
#include "platform/sim/sim_caller.h"

namespace cs::sim {

namespace {
// What was drawn is kept only as far back as a script text can reach.
constexpr std::size_t kDrawnKept = 4096;
}  // namespace

SimCaller::SimCaller(SimClock& clock) : clock_(clock), terminal_(screen_, kScreenRows) {
  // Answers the terminal gives to queries go back out on the line; printed characters feed script
  // matching.
  terminal_.reply = [this](std::string_view answer) { Send(std::string(answer)); };
  terminal_.printed = [this](char c) { Drawn(c); };
}

void SimCaller::Receive(std::string_view bytes) {
  received_ += bytes;
  for (const char c : bytes) {
    // Strips CSI sequences (ESC '[' up to a final byte 0x40..0x7e) from received_text_. A lone ESC
    // and the byte after it are kept, and for ESC ESC the first is kept while the second still
    // waits.
    switch (escape_) {
      case Escape::kNone:
        if (c == '\x1b')
          escape_ = Escape::kEsc;
        else
          received_text_ += c;
        break;
      case Escape::kEsc:
        if (c == '[') {
          escape_ = Escape::kSequence;
        } else {
          received_text_ += '\x1b';
          if (c == '\x1b') break;
          received_text_ += c;
          escape_ = Escape::kNone;
        }
        break;
      case Escape::kSequence:
        if (c >= 0x40 && c <= 0x7e) escape_ = Escape::kNone;
        break;
    }
  }
  terminal_.Write(bytes);
  RunScript();
}

std::string SimCaller::Row(int row) const {
  std::string text = screen_.RowText(row);
  // An all-blank row gives npos+1, which is 0, so the whole row is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool SimCaller::Shows(std::string_view text) const {
  return screen_.Text().find(text) != std::string::npos;
}

void SimCaller::Send(const std::string& bytes) {
  if (to_line && !bytes.empty()) to_line(bytes);
}

void SimCaller::Type(std::string_view bytes, double delay) {
  if (bytes.empty()) return;
  if (interval_ <= 0) {
    std::string all(bytes);
    if (delay <= 0)
      Send(all);
    else
      clock_.ScheduleIn(delay, [this, all] { Send(all); });
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string one(1, bytes[i]);
    // With delay 1 and interval 0.1, "ab" sends 'a' at 1.0 and 'b' at 1.1; a time of 0 or less is
    // sent at once.
    const double at = delay + static_cast<double>(i) * interval_;
    if (at <= 0)
      Send(one);
    else
      clock_.ScheduleIn(at, [this, one] { Send(one); });
  }
}

void SimCaller::HangUp(double delay) {
  if (delay <= 0) {
    if (hang_up) hang_up();
    return;
  }
  clock_.ScheduleIn(delay, [this] {
    if (hang_up) hang_up();
  });
}

void SimCaller::When(std::string shown, std::string typed, double delay) {
  steps_.push_back(
      Step{.shown = std::move(shown), .typed = std::move(typed), .delay = delay, .hang_up = false});
  RunScript();
}

void SimCaller::HangUpWhen(std::string shown, double delay) {
  steps_.push_back(Step{.shown = std::move(shown), .typed = {}, .delay = delay, .hang_up = true});
  RunScript();
}

void SimCaller::Drawn(char c) {
  drawn_ += c;
  // Trimmed only past twice the kept amount, so the erase runs about once per 4096 characters;
  // search_from_ moves back by the cut to keep pointing at the same text.
  if (drawn_.size() > 2 * kDrawnKept) {
    const std::size_t cut = drawn_.size() - kDrawnKept;
    drawn_.erase(0, cut);
    search_from_ = search_from_ > cut ? search_from_ - cut : 0;
  }
}

void SimCaller::RunScript() {
  while (!steps_.empty()) {
    const std::string& shown = steps_.front().shown;
    const std::size_t at = drawn_.find(shown, search_from_);
    if (at == std::string::npos) {
      // Nothing drawn so far can start a match any more, except the last few characters.
      search_from_ = drawn_.size() >= shown.size() ? drawn_.size() - shown.size() + 1 : 0;
      return;
    }
    // Consuming through the match means the next step only matches text drawn after it.
    drawn_.erase(0, at + shown.size());
    search_from_ = 0;
    // Copied because pop_front destroys the front step.
    const Step step = steps_.front();
    steps_.pop_front();
    if (step.hang_up)
      HangUp(step.delay);
    else
      Type(step.typed, step.delay);
  }
}

DirectLine::DirectLine(SimSerialPort& port, SimCaller& caller) : port_(port), caller_(caller) {
  port_.Attach(this);
  caller_.to_line = [this](std::string_view bytes) {
    if (up_) port_.Deliver(bytes);
  };
  caller_.hang_up = [this] { Hangup(); };
}

DirectLine::~DirectLine() {
  port_.Attach(nullptr);
  // Cleared so the caller cannot call into this line after it is gone.
  caller_.to_line = nullptr;
  caller_.hang_up = nullptr;
}

void DirectLine::FromDte(char c) {
  if (up_) caller_.Receive(std::string_view(&c, 1));
}

}  // namespace cs::sim
