/*
 * Runs the client half of Telnet negotiation. Receive points data_ at the caller's string and
 * feeds the decoder, which calls back Data, Negotiation, Subnegotiation and Dropped in stream
 * order. Every reply and request is appended to out_ through the shared telnet encoders, so
 * nothing leaves until the caller takes the output. The Com Port state moves from Asked to Agreed
 * on the server's DO, or on its WILL unless already refused, and to Refused only on a DONT that
 * comes before agreement.
 */
#include "platform/telnet/com_port_client.h"

namespace cs::telnet {

void ComPortClient::Send(unsigned char verb, unsigned char option) {
  AppendNegotiation(out_, verb, option);
}

void ComPortClient::Start() { Send(kWill, kComPort); }

std::string ComPortClient::Value32(std::uint32_t v) {
  std::string s(4, '\0');
  // Most significant byte first: 9600 (0x00002580) becomes the bytes 00 00 25 80.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return s;
}

void ComPortClient::Request(unsigned char command, std::string_view value) {
  AppendComPortRequest(out_, command, value);
}

void ComPortClient::Agreed() {
  // A server that sends both DO and WILL for the option gets the modem-state mask request only
  // once.
  if (com_port_ == ComPort::Agreed) return;
  com_port_ = ComPort::Agreed;
  Request(kSetModemStateMask, std::string(1, static_cast<char>(kModemStateMask)));
}

// Answers only what changes the state, so two ends never loop on each other.
void ComPortClient::Negotiation(unsigned char verb, unsigned char option) {
  if (option == kComPort) {
    ComPortNegotiation(verb);
    return;
  }
  // WILL and WONT describe the server's own side, DO and DONT ask about ours; this picks which
  // half of binary_ or sga_ is meant.
  const bool server_side = verb == kWill || verb == kWont;  // about what the server does
  if (bool* in_force = OptionInForce(option, server_side)) {
    FollowOption(verb, option, *in_force);
    return;
  }
  // Anything else is declined, once per request.
  if (verb == kWill || verb == kDo) Send(server_side ? kDont : kWont, option);
}

void ComPortClient::ComPortNegotiation(unsigned char verb) {
  switch (verb) {
    case kDo:
      Agreed();
      break;
    case kWill:
      // Some servers offer the option instead of (or as well as) agreeing to ours.
      if (!sent_do_com_) Send(kDo, kComPort);
      // A WILL after a refusal still gets one DO, but the refusal stands and no agreement follows.
      sent_do_com_ = true;
      if (com_port_ != ComPort::Refused) Agreed();
      break;
    case kDont:
      // A DONT that comes after agreement leaves the state Agreed.
      if (com_port_ != ComPort::Agreed) com_port_ = ComPort::Refused;
      break;
    default:
      break;
  }
}

bool* ComPortClient::OptionInForce(unsigned char option, bool server_side) {
  const std::size_t side = server_side ? 1 : 0;
  if (option == kBinary) return &binary_[side];
  if (option == kSga) return &sga_[side];
  return nullptr;
}

void ComPortClient::FollowOption(unsigned char verb, unsigned char option, bool& in_force) {
  const bool server_side = verb == kWill || verb == kWont;
  const bool yes = verb == kWill || verb == kDo;
  // A repeat of what is already in force changes nothing and sends nothing, which stops two ends
  // echoing each other.
  if (yes == in_force) return;
  in_force = yes;
  // A server-side change is answered with DO or DONT, ours with WILL or WONT: DO SGA while off
  // sets sga_[0] and sends WILL SGA.
  Send(server_side ? (yes ? kDo : kDont) : (yes ? kWill : kWont), option);
}

void ComPortClient::Subnegotiation(std::string_view sb) {
  if (sb.size() < 2 || static_cast<unsigned char>(sb[0]) != kComPort) {
    ++ignored_;
    return;
  }
  const auto cmd = static_cast<unsigned char>(sb[1]);
  const std::string_view v = sb.substr(2);
  // Server replies carry the client command number plus 100, so a modem-state notice arrives as
  // 107 with one byte.
  if (cmd == kNotifyModemState + kServerOffset) {
    if (v.size() != 1) {
      ++ignored_;
      return;
    }
    modem_state_ = static_cast<unsigned char>(v[0]);
    return;
  }
  if (cmd == kFlowSuspend + kServerOffset) {
    suspended_ = true;
    return;
  }
  if (cmd == kFlowResume + kServerOffset) {
    suspended_ = false;
    return;
  }
  // Past this point only answers from 100 up to 100 plus the size of answers_ are kept.
  if (cmd < kServerOffset || static_cast<std::size_t>(cmd - kServerOffset) >= answers_.size()) {
    ++ignored_;
    return;
  }
  const unsigned char asked = cmd - kServerOffset;
  // SET-BAUDRATE answers must hold four bytes, a signature any non-empty length, every other
  // answer one byte.
  const std::size_t want = asked == kSetBaud ? 4 : asked == kSignature ? v.size() : 1;
  if (v.size() != want || (asked == kSignature && v.empty())) {
    ++ignored_;
    return;
  }
  std::uint32_t value = 0;
  // A signature's text is not kept; only its count rises and its value stays 0.
  if (asked != kSignature)
    for (char c : v) value = (value << 8) | static_cast<unsigned char>(c);
  AnswerSeen& a = answers_[asked];
  ++a.count;
  a.value = value;
}

void ComPortClient::Receive(std::string_view bytes, std::string& data) {
  // data_ is valid only for the length of this Feed, which is the only time Data() writes through
  // it.
  data_ = &data;
  decoder_.Feed(bytes, *this);
  data_ = nullptr;
}

}  // namespace cs::telnet
