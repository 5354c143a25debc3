#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/telnet/telnet.h"

namespace cs::modemsim {

// Telnet bytes and the Com Port Control option (RFC 2217), as the door uses them too.
namespace telnet = ::cs::telnet;

// What the serial port behind the server does when the client asks; the defaults accept
// every request as asked.
class ComPortDevice {
 public:
  virtual ~ComPortDevice() = default;
  virtual void DataFromClient(std::string_view bytes) = 0;
  // Each returns the value in force afterwards (a request of 0 only asks).
  virtual std::uint32_t SetBaud(std::uint32_t baud) { return baud ? baud_ = baud : baud_; }
  virtual int SetDataSize(int bits) { return bits ? data_size_ = bits : data_size_; }
  virtual int SetParity(int parity) { return parity ? parity_ = parity : parity_; }
  virtual int SetStopSize(int stop) { return stop ? stop_size_ = stop : stop_size_; }
  // SET-CONTROL: returns the value to answer with.
  virtual int SetControl(int value);
  virtual void Purge(int /*which*/) {}
  // The client notes something it could not parse or use (for the server's event log).
  virtual void Note(std::string_view /*text*/) {}

 protected:
  std::uint32_t baud_ = 9600;
  int data_size_ = 8, parity_ = 1, stop_size_ = 1, flow_ = telnet::kCtlFlowNone;
  bool dtr_ = true, rts_ = true;
};

// The server side of one Telnet connection with the Com Port Control option: a pure byte
// engine. Receive() takes what arrived from the socket, hands data and port requests to the
// device and queues the answers; SendData() and NotifyModemState() queue bytes for the
// client; TakeOutput() gives what is to be written to the socket.
class TelnetComPortServer : private telnet::Decoder::Receiver {
 public:
  explicit TelnetComPortServer(ComPortDevice& device) : device_(device) {}

  // The options the server asks for when the connection opens.
  void Start();
  void Receive(std::string_view bytes);
  void SendData(std::string_view bytes);
  // When a modem state report goes out: only on a change the client asked to hear of, or always.
  enum class ModemReport { IfChanged, Always };
  // Reports the modem lines (CD, RI, DSR, CTS bits) with change bits against the last report;
  // nothing is sent while the client has not agreed to the option.
  void NotifyModemState(std::uint8_t lines, ModemReport when = ModemReport::IfChanged);
  std::string TakeOutput();
  bool HasOutput() const { return !out_.empty(); }
  // Bytes for the client exactly as given (the tests of bad peers send broken commands).
  void SendRaw(std::string_view bytes) { out_.append(bytes); }

  bool ComPortAgreed() const { return com_port_agreed_; }
  // The client asked the server to stop sending data (FLOWCONTROL-SUSPEND).
  bool Suspended() const { return suspended_; }
  std::uint8_t ModemStateMask() const { return modem_mask_; }

  // For the tests of bad peers: refuse the option, or never report the modem state.
  bool refuse_com_port = false;
  bool never_notify = false;
  // Take every setting but leave DTR requests unanswered, as ser2net does in front of a
  // device without modem lines.
  bool dtr_unanswered = false;

 private:
  // What the decoder found, in order: data reaches the device before a command after it acts.
  void Data(std::string_view bytes) override;
  void Negotiation(unsigned char verb, unsigned char option) override;
  void Subnegotiation(std::string_view sb) override;
  void Dropped(std::string_view) override {
    device_.Note("dropped a subnegotiation too long or broken by a stray IAC");
  }
  // What the client offers (WILL, WONT) or asks for (DO).
  void ClientWill(unsigned char option);
  void ClientWont(unsigned char option);
  void ClientDo(unsigned char option);
  void SendCommand(unsigned char verb, unsigned char option);
  // Sends `verb` for `option` unless it went out before, and notes that it did.
  void SendOnce(bool& sent, unsigned char verb, unsigned char option);
  void SendSub(unsigned char command, std::string_view value);
  void Agreed();

  ComPortDevice& device_;
  telnet::Decoder decoder_;
  std::string out_;
  std::string plain_;  // data with the NULs of CR NUL taken out
  bool last_was_cr_ = false;
  bool client_binary_ = false;
  bool sent_do_com_ = false, sent_do_binary_ = false, sent_will_binary_ = false,
       sent_will_sga_ = false, sent_do_sga_ = false;
  bool com_port_agreed_ = false;
  bool suspended_ = false;
  std::uint8_t modem_mask_ = 0xFF;
  int last_modem_state_ = -1;
};

}  // namespace cs::modemsim
