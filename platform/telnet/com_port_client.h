#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/telnet/telnet.h"

namespace cs::telnet {

// The client side of a Telnet connection with the Com Port Control option: a pure byte
// engine. Receive() takes what arrived from the server and returns the data in it; the
// option negotiation is answered by itself. What is to be written to the server (answers,
// requests) is gathered for TakeOutput(); data to send is escaped by the caller with
// AppendEscaped().
//
// It offers the Com Port option, takes BINARY and SUPPRESS-GO-AHEAD when the server offers
// or asks for them, and declines everything else. Data travels as eight-bit bytes either way.
class ComPortClient : private Decoder::Receiver {
 public:
  enum class ComPort { Asked, Agreed, Refused };
  // The modem lines the client asks to hear about: the carrier and CTS, with their changes.
  static constexpr std::uint8_t kModemStateMask = kMsCd | kMsDeltaCd | kMsCts | kMsDeltaCts;

  // Offers the option; the server's agreement is seen in Receive().
  void Start();
  // Takes bytes from the server; the data among them is appended to `data`.
  void Receive(std::string_view bytes, std::string& data);
  // Queues a Com Port command (SET-BAUDRATE and the like) with its value.
  void Request(unsigned char command, std::string_view value);
  // A four-byte value as SET-BAUDRATE carries it.
  static std::string Value32(std::uint32_t v);

  std::string TakeOutput() { return std::exchange(out_, {}); }
  bool HasOutput() const { return !out_.empty(); }

  ComPort ComPortState() const { return com_port_; }
  // The last modem state reported (masked by the server), -1 before the first report.
  int ModemState() const { return modem_state_; }
  // The server asked the client to stop sending data for now (FLOWCONTROL-SUSPEND).
  bool Suspended() const { return suspended_; }
  // How many well-formed answers to `command` came, and the value of the last one.
  unsigned Answers(unsigned char command) const { return answers_.at(command).count; }
  std::uint32_t Answer(unsigned char command) const { return answers_.at(command).value; }
  // Subnegotiations that could not be used (too long, broken, unknown, wrong length).
  unsigned Ignored() const { return ignored_; }

 private:
  // What the decoder found, in order.
  void Data(std::string_view bytes) override { data_->append(bytes); }
  void Negotiation(unsigned char verb, unsigned char option) override;
  void Subnegotiation(std::string_view sb) override;
  void Dropped(std::string_view) override { ++ignored_; }
  void Send(unsigned char verb, unsigned char option);
  void Agreed();
  // The server's word on the Com Port option.
  void ComPortNegotiation(unsigned char verb);
  // Where the state of an option the client takes (BINARY, SUPPRESS-GO-AHEAD) is kept, for our
  // side or the server's; null for every other option.
  bool* OptionInForce(unsigned char option, bool server_side);
  // A request to turn such an option on or off: taken, and answered when it changes the state.
  void FollowOption(unsigned char verb, unsigned char option, bool& in_force);

  struct AnswerSeen {
    unsigned count = 0;
    std::uint32_t value = 0;
  };
  Decoder decoder_;
  std::string* data_ = nullptr;  // where Receive() puts the data
  std::string out_;
  ComPort com_port_ = ComPort::Asked;
  bool sent_do_com_ = false;
  // Options in force: index 0 what we do (WILL sent), 1 what the server does (DO sent).
  bool binary_[2] = {false, false};
  bool sga_[2] = {false, false};
  int modem_state_ = -1;
  bool suspended_ = false;
  std::array<AnswerSeen, 13> answers_{};
  unsigned ignored_ = 0;
};

}  // namespace cs::telnet
