#pragma once

#include <string>
#include <string_view>

namespace cs {

// The handshakes a port is opened with.
enum class HandshakeKind {
  Cts,         // wait for CTS
  CtsXonXoff,  // CTS plus XON/XOFF both ways
};

enum class LineParity { None, Odd, Even };

// What sending does when the carrier drops while it waits for the line.
enum class CarrierWatchMode {
  Off,     // goes on waiting
  GiveUp,  // SendChar gives up and says false
};

struct PortSettings {
  int port = 1;  // COM port number
  int data_bits = 8;
  LineParity parity = LineParity::None;
  long speed = 2400;  // bits per second; 0 leaves speed and line format as they are
  HandshakeKind handshake = HandshakeKind::Cts;
};

// The door's serial line to the modem: an interrupt-style driver with its own receive buffer.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens the port; returns false (with a reason in LastError) when it cannot be used.
  virtual bool Open(const PortSettings& settings) = 0;
  // Closes the port and leaves DTR as it is, so the caller stays on line for the BBS.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::string LastError() const { return {}; }
  // What the sysop should be told about a port that opened but cannot do all the door needs
  // (it cannot report its modem lines, so a connected caller and an empty line look alike);
  // empty when all is well. Start-up shows it on the local screen.
  virtual std::string Warning() const { return {}; }
  // False when the port cannot report its carrier-detect line (CarrierLost then says false).
  virtual bool ReportsCarrier() const { return true; }
  // False when the port took its settings but left a request to change DTR unanswered: the
  // line may carry data perfectly well, but a hang-up by dropping DTR cannot be relied on.
  virtual bool DtrTrusted() const { return true; }

  virtual void DiscardInput() = 0;
  // Number of received characters waiting (polls the line; may wait up to one clock tick
  // when none is waiting).
  virtual int Available() = 0;
  // The next received character (0..255), or -1 when none waits.
  virtual int ReadChar() = 0;

  // Sends one character, honouring flow control. Returns false when the carrier dropped
  // while waiting for the line (CarrierWatchMode::GiveUp). With no port open: does nothing, true.
  virtual bool SendChar(char c) = 0;
  // Sends a string unchanged; characters that cannot be sent are skipped.
  virtual void SendString(std::string_view text) {
    for (char c : text) SendChar(c);
  }

  // True when the carrier-detect line is off; false while it is on or when no port is open.
  virtual bool CarrierLost() = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void SetCarrierWatch(CarrierWatchMode mode) = 0;
};

}  // namespace cs
