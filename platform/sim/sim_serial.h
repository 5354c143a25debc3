#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "platform/sim/sim_clock.h"

namespace cs::sim {

// What sits at the far end of the simulated cable: the modem (DCE).
class LineDevice {
 public:
  virtual ~LineDevice() = default;
  // A byte the door (DTE) transmitted.
  virtual void FromDte(char c) = 0;
  virtual void DtrChanged(bool on) = 0;
  virtual bool Dcd() const = 0;
  virtual bool Cts() const { return true; }
};

// The door's serial port on the simulated machine. Without an attached device it is a plain
// line end that tests drive directly: Deliver() bytes to the door, SetCarrier(), Sent().
// With a device attached (the simulated modem), bytes, DTR and DCD go through the device.
class SimSerialPort : public SerialPort {
 public:
  static constexpr int kXon = 17;
  static constexpr int kXoff = 19;
  // Output that cannot move for this long (CTS off, held by XOFF) counts as a line that is
  // gone: no more data moves and the carrier reads as lost until the port is opened again.
  static constexpr double kStallSeconds = 30.0;

  explicit SimSerialPort(SimClock& clock) : clock_(clock) {}

  void Attach(LineDevice* device) { device_ = device; }

  // --- far end ---
  // Bytes arriving from the modem. With handshake 3, XON and XOFF steer sending and are not
  // passed on to the door.
  void Deliver(std::string_view bytes);
  void SetCarrier(bool up) { carrier_ = up; }
  void SetCts(bool up) { cts_ = up; }
  // The port answers no DTR request (DtrTrusted false).
  void SetDtrUntrusted(bool untrusted) { dtr_untrusted_ = untrusted; }
  const std::string& Sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }
  bool Dtr() const { return dtr_; }
  // Every DTR change in order (true = raised).
  const std::vector<bool>& DtrHistory() const { return dtr_history_; }
  const std::vector<PortSettings>& Opens() const { return opens_; }
  int Closes() const { return closes_; }
  // Received characters wait in the driver's buffer.
  bool HasInput() const { return !rx_.empty(); }
  CarrierWatchMode CarrierWatch() const { return carrier_watch_; }
  bool Paused() const { return xoff_paused_; }
  // The XON/XOFF bytes the door's driver sent to throttle the modem.
  int Throttles() const { return throttles_; }

  // --- SerialPort ---
  bool Open(const PortSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool DtrTrusted() const override { return !dtr_untrusted_; }
  void DiscardInput() override;
  int Available() override;
  int ReadChar() override;
  bool SendChar(char c) override;
  bool CarrierLost() override;
  void SetDtr(bool on) override;
  void SetCarrierWatch(CarrierWatchMode mode) override { carrier_watch_ = mode; }

 private:
  bool Dcd() const { return device_ ? device_->Dcd() : carrier_; }
  bool ClearToSend() const {
    if (device_ && !device_->Cts()) return false;
    return cts_ && !(handshake_ == HandshakeKind::CtsXonXoff && xoff_paused_);
  }
  void UpdateReceiveThrottle();

  SimClock& clock_;
  LineDevice* device_ = nullptr;
  bool open_ = false;
  bool gone_ = false;
  bool carrier_ = true;
  bool cts_ = true;
  bool dtr_ = true;
  bool dtr_untrusted_ = false;
  HandshakeKind handshake_ = HandshakeKind::Cts;
  CarrierWatchMode carrier_watch_ = CarrierWatchMode::Off;
  bool xoff_paused_ = false;
  bool sent_xoff_ = false;
  int throttles_ = 0;
  std::deque<unsigned char> rx_;
  std::string sent_;
  std::vector<bool> dtr_history_;
  std::vector<PortSettings> opens_;
  int closes_ = 0;
};

}  // namespace cs::sim
