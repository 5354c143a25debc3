#include "platform/sim/sim_serial.h"

namespace cs::sim {

void SimSerialPort::Deliver(std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (open_ && handshake_ == HandshakeKind::CtsXonXoff && (c == kXon || c == kXoff)) {
      xoff_paused_ = (c == kXoff);
      continue;
    }
    rx_.push_back(c);
  }
  UpdateReceiveThrottle();
}

// With XON/XOFF the driver asks the modem to pause when its buffer fills up and to go on
// once the door has read most of it.
void SimSerialPort::UpdateReceiveThrottle() {
  if (!open_ || handshake_ != HandshakeKind::CtsXonXoff) return;
  if (!sent_xoff_ && rx_.size() > 768) {
    sent_xoff_ = true;
    ++throttles_;
    if (device_) device_->FromDte(static_cast<char>(kXoff));
  } else if (sent_xoff_ && rx_.size() < 256) {
    sent_xoff_ = false;
    ++throttles_;
    if (device_) device_->FromDte(static_cast<char>(kXon));
  }
}

bool SimSerialPort::Open(const PortSettings& settings) {
  opens_.push_back(settings);
  open_ = true;
  gone_ = false;
  handshake_ = settings.handshake;
  xoff_paused_ = false;
  sent_xoff_ = false;
  return true;
}

void SimSerialPort::Close() {
  if (open_) ++closes_;
  open_ = false;
}

void SimSerialPort::DiscardInput() {
  rx_.clear();
  UpdateReceiveThrottle();
}

// Like the real driver, a poll that finds nothing waits up to one clock tick and reports
// what arrived meanwhile.
int SimSerialPort::Available() {
  if (rx_.empty()) clock_.IdlePoll();
  return static_cast<int>(rx_.size());
}

int SimSerialPort::ReadChar() {
  if (rx_.empty()) return -1;
  const int c = rx_.front();
  rx_.pop_front();
  UpdateReceiveThrottle();
  return c;
}

bool SimSerialPort::SendChar(char c) {
  if (!open_ || gone_) return true;
  const double began = clock_.Now();
  while (!ClearToSend()) {
    if (carrier_watch_ == CarrierWatchMode::GiveUp && !Dcd()) return false;
    // As with the real driver, output held up this long means the line is gone.
    if (clock_.Now() - began > kStallSeconds) {
      gone_ = true;
      return true;
    }
    clock_.Advance(SimClock::kTick);
  }
  sent_ += c;
  if (device_) device_->FromDte(c);
  return true;
}

bool SimSerialPort::CarrierLost() { return open_ && (gone_ || !Dcd()); }

void SimSerialPort::SetDtr(bool on) {
  dtr_ = on;
  dtr_history_.push_back(on);
  if (device_) device_->DtrChanged(on);
}

}  // namespace cs::sim
