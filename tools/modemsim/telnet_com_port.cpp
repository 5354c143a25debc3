#include "tools/modemsim/telnet_com_port.h"

#include <algorithm>

namespace cs::modemsim {

using namespace telnet;

namespace {
// A subnegotiation longer than this is not one of ours; it is dropped whole.
constexpr std::size_t kMaxSubnegotiation = 64;
}  // namespace

int ComPortDevice::SetControl(int value) {
  switch (value) {
    case kCtlFlowRequest:
      return flow_;
    case kCtlFlowNone:
    case kCtlFlowXonXoff:
    case kCtlFlowHardware:
      return flow_ = value;
    case kCtlDtrRequest:
      return dtr_ ? kCtlDtrOn : kCtlDtrOff;
    case kCtlDtrOn:
      dtr_ = true;
      return value;
    case kCtlDtrOff:
      dtr_ = false;
      return value;
    case kCtlRtsRequest:
      return rts_ ? kCtlRtsOn : kCtlRtsOff;
    case kCtlRtsOn:
      rts_ = true;
      return value;
    case kCtlRtsOff:
      rts_ = false;
      return value;
    default:
      return value;
  }
}

void TelnetComPortServer::SendCommand(unsigned char verb, unsigned char option) {
  AppendNegotiation(out_, verb, option);
}

void TelnetComPortServer::SendSub(unsigned char command, std::string_view value) {
  AppendComPortRequest(out_, command, value);
}

void TelnetComPortServer::Start() {
  SendCommand(kWill, kBinary);
  sent_will_binary_ = true;
  SendCommand(kDo, kBinary);
  sent_do_binary_ = true;
  SendCommand(kWill, kSga);
  sent_will_sga_ = true;
  SendCommand(kDo, kSga);
  sent_do_sga_ = true;
  if (!refuse_com_port) {
    SendCommand(kDo, kComPort);
    sent_do_com_ = true;
  }
}

void TelnetComPortServer::Agreed() {
  if (com_port_agreed_) return;
  com_port_agreed_ = true;
  // The client waits for the first modem state before it sets the port up.
  if (last_modem_state_ >= 0) {
    const auto lines = static_cast<std::uint8_t>(last_modem_state_);
    last_modem_state_ = -1;
    NotifyModemState(lines, true);
  }
}

// Answers only what changes the state, so two ends never loop on each other.
void TelnetComPortServer::Negotiate(unsigned char verb, unsigned char option) {
  switch (verb) {
    case kWill:  // the client offers to do something
      if (option == kComPort) {
        if (refuse_com_port) {
          SendCommand(kDont, option);
          return;
        }
        if (!sent_do_com_) SendCommand(kDo, option);
        sent_do_com_ = true;
        Agreed();
      } else if (option == kBinary) {
        client_binary_ = true;
        if (!sent_do_binary_) SendCommand(kDo, option);
        sent_do_binary_ = true;
      } else if (option == kSga) {
        if (!sent_do_sga_) SendCommand(kDo, option);
        sent_do_sga_ = true;
      } else {
        SendCommand(kDont, option);
      }
      return;
    case kWont:
      if (option == kComPort) device_.Note("client refuses the Com Port option");
      if (option == kBinary) client_binary_ = false;
      return;
    case kDo:  // the client asks us to do something
      if (option == kBinary) {
        if (!sent_will_binary_) SendCommand(kWill, option);
        sent_will_binary_ = true;
      } else if (option == kSga) {
        if (!sent_will_sga_) SendCommand(kWill, option);
        sent_will_sga_ = true;
      } else if (option == kComPort) {
        // Some clients ask the server to "do" the option rather than offering it.
        if (refuse_com_port) {
          SendCommand(kWont, option);
          return;
        }
        SendCommand(kWill, option);
        Agreed();
      } else {
        SendCommand(kWont, option);
      }
      return;
    case kDont:
    default:
      return;
  }
}

void TelnetComPortServer::Subnegotiation(std::string_view sb) {
  if (sb.size() < 2 || static_cast<unsigned char>(sb[0]) != kComPort) {
    device_.Note("ignored a subnegotiation that is not the Com Port option");
    return;
  }
  if (refuse_com_port) return;
  const auto cmd = static_cast<unsigned char>(sb[1]);
  const std::string_view v = sb.substr(2);
  auto byte_value = [&](unsigned char answer, int (ComPortDevice::*set)(int)) {
    if (v.size() != 1) {
      device_.Note("malformed Com Port command " + std::to_string(cmd));
      return;
    }
    const int actual = (device_.*set)(static_cast<unsigned char>(v[0]));
    SendSub(answer, std::string(1, static_cast<char>(actual)));
  };
  switch (cmd) {
    case kSignature:
      SendSub(kSignature + kServerOffset, "Call-Sentinel modem simulator");
      return;
    case kSetBaud: {
      if (v.size() != 4) {
        device_.Note("malformed SET-BAUDRATE");
        return;
      }
      std::uint32_t baud = 0;
      for (char c : v) baud = (baud << 8) | static_cast<unsigned char>(c);
      const std::uint32_t actual = device_.SetBaud(baud);
      std::string a(4, '\0');
      for (int i = 0; i < 4; ++i) a[i] = static_cast<char>((actual >> (24 - 8 * i)) & 0xFF);
      SendSub(kSetBaud + kServerOffset, a);
      return;
    }
    case kSetDataSize:
      byte_value(kSetDataSize + kServerOffset, &ComPortDevice::SetDataSize);
      return;
    case kSetParity:
      byte_value(kSetParity + kServerOffset, &ComPortDevice::SetParity);
      return;
    case kSetStopSize:
      byte_value(kSetStopSize + kServerOffset, &ComPortDevice::SetStopSize);
      return;
    case kSetControl:
      if (dtr_unanswered && v.size() == 1 &&
          (static_cast<unsigned char>(v[0]) == kCtlDtrOn ||
           static_cast<unsigned char>(v[0]) == kCtlDtrOff)) {
        device_.Note("DTR request left unanswered");
        return;
      }
      byte_value(kSetControl + kServerOffset, &ComPortDevice::SetControl);
      return;
    case kFlowSuspend:
      suspended_ = true;
      return;
    case kFlowResume:
      suspended_ = false;
      return;
    case kSetLineStateMask:
      if (v.size() == 1) SendSub(kSetLineStateMask + kServerOffset, v);
      return;
    case kSetModemStateMask:
      if (v.size() != 1) {
        device_.Note("malformed SET-MODEMSTATE-MASK");
        return;
      }
      modem_mask_ = static_cast<std::uint8_t>(v[0]);
      SendSub(kSetModemStateMask + kServerOffset, v);
      if (last_modem_state_ >= 0) {
        const auto lines = static_cast<std::uint8_t>(last_modem_state_);
        last_modem_state_ = -1;
        NotifyModemState(lines, true);
      }
      return;
    case kPurge:
      if (v.size() == 1) {
        device_.Purge(static_cast<unsigned char>(v[0]));
        SendSub(kPurge + kServerOffset, v);
      }
      return;
    case kNotifyLineState:
    case kNotifyModemState:
      return;
    default:
      device_.Note("unknown Com Port command " + std::to_string(cmd));
      return;
  }
}

void TelnetComPortServer::Receive(std::string_view bytes) {
  if (state_ == State::Data && client_binary_ && !bytes.empty() &&
      bytes.find(static_cast<char>(kIac)) == std::string_view::npos) {
    // Nothing but data: handed over as it came.
    last_was_cr_ = bytes.back() == '\r';
    device_.DataFromClient(bytes);
    return;
  }
  data_.clear();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::Data:
        if (client_binary_ && c != kIac) {
          // Plain data runs up to the next IAC in one piece.
          const std::size_t end = std::min(bytes.find(static_cast<char>(kIac), i), bytes.size());
          data_.append(bytes.substr(i, end - i));
          last_was_cr_ = bytes[end - 1] == '\r';
          i = end - 1;
        } else if (c == kIac) {
          state_ = State::Iac;
        } else {
          // Outside binary mode a CR travels as CR NUL; the NUL is not data.
          if (!(c == 0 && last_was_cr_ && !client_binary_)) data_ += ch;
          last_was_cr_ = (c == '\r');
        }
        break;
      case State::Iac:
        if (c == kIac) {
          data_ += ch;
          last_was_cr_ = false;
          state_ = State::Data;
        } else if (c == kSb) {
          sb_.clear();
          sb_overflow_ = false;
          state_ = State::Sb;
        } else if (c == kWill || c == kWont || c == kDo || c == kDont) {
          verb_ = c;
          state_ = State::Verb;
        } else {
          state_ = State::Data;  // NOP, AYT, BREAK and the like: nothing to do
        }
        break;
      case State::Verb:
        Negotiate(verb_, c);
        state_ = State::Data;
        break;
      case State::Sb:
        if (c == kIac) {
          state_ = State::SbIac;
        } else if (sb_.size() < kMaxSubnegotiation) {
          sb_ += ch;
        } else {
          sb_overflow_ = true;
        }
        break;
      case State::SbIac:
        if (c == kIac) {
          if (sb_.size() < kMaxSubnegotiation) sb_ += ch;
          state_ = State::Sb;
        } else if (c == kSe) {
          if (sb_overflow_)
            device_.Note("dropped an overlong subnegotiation");
          else
            Subnegotiation(sb_);
          state_ = State::Data;
        } else {
          // IAC followed by anything but SE or IAC inside a subnegotiation: the client broke
          // it off; take the byte as a command.
          device_.Note("subnegotiation broken off");
          state_ = State::Iac;
          --i;
        }
        break;
    }
  }
  if (!data_.empty()) device_.DataFromClient(data_);
}

void TelnetComPortServer::SendData(std::string_view bytes) { AppendEscaped(out_, bytes); }

void TelnetComPortServer::NotifyModemState(std::uint8_t lines, bool force) {
  lines &= 0xF0;
  const int last = last_modem_state_;
  if (!force && last == lines) return;
  std::uint8_t state = lines;
  const std::uint8_t delta = static_cast<std::uint8_t>(lines ^ (last < 0 ? 0 : last));
  if (delta & kMsCd) state |= kMsDeltaCd;
  if (delta & kMsDsr) state |= kMsDeltaDsr;
  if (delta & kMsCts) state |= kMsDeltaCts;
  last_modem_state_ = lines;
  if (!com_port_agreed_ || never_notify || refuse_com_port) return;
  // The client's mask selects the bits it hears about; a report goes out when a selected
  // line changed (or when forced: the first report after agreeing, or after a new mask).
  const auto masked = static_cast<std::uint8_t>(state & modem_mask_);
  if (!force && (delta & modem_mask_) == 0 && (masked & 0x0F) == 0) return;
  SendSub(kNotifyModemState + kServerOffset, std::string(1, static_cast<char>(masked)));
}

std::string TelnetComPortServer::TakeOutput() {
  std::string o;
  o.swap(out_);
  return o;
}

}  // namespace cs::modemsim
