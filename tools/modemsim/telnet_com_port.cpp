/*
 * Runs the server end of RFC 2217 over bytes alone, with no socket of its own. Receive feeds
 * incoming bytes to the Telnet decoder, which calls back Data, Negotiation and Subnegotiation in
 * arrival order. Those pass data and port settings to the ComPortDevice and queue replies in out_,
 * and SendData and NotifyModemState queue to the same buffer until TakeOutput empties it. Start
 * should run first, so the sent_* flags know which requests already went out. The last modem state
 * is remembered even before the option is agreed, so it can be reported once agreement or a new
 * mask arrives.
 */
#include "tools/modemsim/telnet_com_port.h"

#include <optional>

namespace cs::modemsim {

using namespace telnet;

namespace {

// A modem control line's SET-CONTROL values: ask for its state, raise it, drop it.
struct ControlLine {
  // The three SET-CONTROL codes that belong to one line, so DTR and RTS share one handler.
  int request, on, off;
};
constexpr ControlLine kDtrLine{kCtlDtrRequest, kCtlDtrOn, kCtlDtrOff};
constexpr ControlLine kRtsLine{kCtlRtsRequest, kCtlRtsOn, kCtlRtsOff};

// The answer to `value` when it is one of `line`'s, whose state `up` it may change.
std::optional<int> SetControlLine(const ControlLine& line, bool& up, int value) {
  // A request code only asks, and the answer is the current state; for example, a DTR request
  // while dtr_ is true answers with the DTR-on code. nullopt means the value is not one of this
  // line's codes, so the caller goes on to the next line.
  if (value == line.request) return up ? line.on : line.off;
  if (value != line.on && value != line.off) return std::nullopt;
  up = value == line.on;
  return value;
}

}  // namespace

int ComPortDevice::SetControl(int value) {
  // DTR is tried first, then RTS. Each code belongs to at most one of them, so at most one of
  // these returns.
  if (const auto answer = SetControlLine(kDtrLine, dtr_, value)) return *answer;
  if (const auto answer = SetControlLine(kRtsLine, rts_, value)) return *answer;
  // Flow-control requests answer with the stored mode, and the three modes are stored and echoed.
  // Any other SET-CONTROL value is echoed back as accepted without changing any state.
  switch (value) {
    case kCtlFlowRequest:
      return flow_;
    case kCtlFlowNone:
    case kCtlFlowXonXoff:
    case kCtlFlowHardware:
      return flow_ = value;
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
  // Offers and asks for binary and suppress-go-ahead in both directions and records each one, so
  // that when the client agrees, SendOnce does not send the same request a second time.
  SendCommand(kWill, kBinary);
  sent_will_binary_ = true;
  SendCommand(kDo, kBinary);
  sent_do_binary_ = true;
  SendCommand(kWill, kSga);
  sent_will_sga_ = true;
  SendCommand(kDo, kSga);
  sent_do_sga_ = true;
  // Under the refuse fault the Com Port option is never requested. The client may still ask for
  // it, and gets DONT or WONT.
  if (!refuse_com_port) {
    SendCommand(kDo, kComPort);
    sent_do_com_ = true;
  }
}

void TelnetComPortServer::Agreed() {
  // Agreement can arrive through both WILL and DO, and only the first one counts.
  if (com_port_agreed_) return;
  com_port_agreed_ = true;
  // The client waits for the first modem state before it sets the port up.
  if (last_modem_state_ >= 0) {
    const auto lines = static_cast<std::uint8_t>(last_modem_state_);
    last_modem_state_ = -1;
    NotifyModemState(lines, ModemReport::Always);
  }
}

void TelnetComPortServer::SendOnce(bool& sent, unsigned char verb, unsigned char option) {
  // The flag is set either way, so later calls for the same request stay silent.
  if (!sent) SendCommand(verb, option);
  sent = true;
}

// Answers only what changes the state, so two ends never loop on each other.
void TelnetComPortServer::Negotiation(unsigned char verb, unsigned char option) {
  switch (verb) {
    case kWill:
      return ClientWill(option);
    case kWont:
      return ClientWont(option);
    case kDo:
      return ClientDo(option);
    // DONT and unknown verbs get no reply. The server never needs to stop offering anything it
    // offered.
    case kDont:
    default:
      return;
  }
}

void TelnetComPortServer::ClientWill(unsigned char option) {
  if (option == kComPort) {
    // Under the refuse fault each WILL for the option is answered with DONT, and agreement is
    // never recorded.
    if (refuse_com_port) return SendCommand(kDont, option);
    SendOnce(sent_do_com_, kDo, option);
    Agreed();
  } else if (option == kBinary) {
    // From here on, incoming data is passed on unchanged, without stripping the NUL of CR NUL (see
    // Data).
    client_binary_ = true;
    SendOnce(sent_do_binary_, kDo, option);
  } else if (option == kSga) {
    SendOnce(sent_do_sga_, kDo, option);
  } else {
    // Every option the server does not know is declined, each time it is offered.
    SendCommand(kDont, option);
  }
}

void TelnetComPortServer::ClientWont(unsigned char option) {
  // A WONT gets no reply. A Com Port refusal is only logged, and losing binary mode turns CR NUL
  // stripping back on.
  if (option == kComPort) device_.Note("client refuses the Com Port option");
  if (option == kBinary) client_binary_ = false;
}

void TelnetComPortServer::ClientDo(unsigned char option) {
  if (option == kBinary) {
    SendOnce(sent_will_binary_, kWill, option);
  } else if (option == kSga) {
    SendOnce(sent_will_sga_, kWill, option);
  } else if (option == kComPort) {
    // Some clients ask the server to "do" the option rather than offering it.
    if (refuse_com_port) return SendCommand(kWont, option);
    // Unlike the other replies, WILL Com Port is sent on every DO. Agreed() itself ignores
    // repeats.
    SendCommand(kWill, option);
    Agreed();
  } else {
    SendCommand(kWont, option);
  }
}

void TelnetComPortServer::Subnegotiation(std::string_view sb) {
  // sb[0] is the option and sb[1] the command, and the rest is the value. Anything shorter than
  // two bytes, or for another option, is logged and dropped.
  if (sb.size() < 2 || static_cast<unsigned char>(sb[0]) != kComPort) {
    device_.Note("ignored a subnegotiation that is not the Com Port option");
    return;
  }
  // Under the refuse fault the option's commands are dropped without a note or a reply.
  if (refuse_com_port) return;
  const auto cmd = static_cast<unsigned char>(sb[1]);
  const std::string_view v = sb.substr(2);
  // Shared by the one-byte settings: the value must be exactly one byte. The reply carries what
  // the device reports as in force, which for a request of 0 is the current setting, not 0.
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
      // The reply code for each command is the command plus kServerOffset, the server's code for
      // the same command.
      SendSub(kSignature + kServerOffset, "Call-Sentinel modem simulator");
      return;
    case kSetBaud: {
      if (v.size() != 4) {
        device_.Note("malformed SET-BAUDRATE");
        return;
      }
      std::uint32_t baud = 0;
      // The four bytes are big-endian. For example, 00 00 25 80 gives 0x2580 = 9600, and the reply
      // is encoded back the same way from the device's answer.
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
      // Only DTR on and off are withheld under this fault. A DTR state request and every other
      // control value still get their answer.
      if (dtr_unanswered && v.size() == 1 &&
          (static_cast<unsigned char>(v[0]) == kCtlDtrOn ||
           static_cast<unsigned char>(v[0]) == kCtlDtrOff)) {
        device_.Note("DTR request left unanswered");
        return;
      }
      byte_value(kSetControl + kServerOffset, &ComPortDevice::SetControl);
      return;
    // These only set a flag, which code outside this class reads through Suspended(). Data already
    // queued is not held back here.
    case kFlowSuspend:
      suspended_ = true;
      return;
    case kFlowResume:
      suspended_ = false;
      return;
    case kSetLineStateMask:
      // The line-state mask is acknowledged but not stored. No line-state reports are generated,
      // so it has no effect.
      if (v.size() == 1) SendSub(kSetLineStateMask + kServerOffset, v);
      return;
    case kSetModemStateMask:
      if (v.size() != 1) {
        device_.Note("malformed SET-MODEMSTATE-MASK");
        return;
      }
      // The ack is queued before the report, so the client hears its mask confirmed first. The
      // forced report then shows the current lines under the new mask, with change bits counted
      // from zero.
      modem_mask_ = static_cast<std::uint8_t>(v[0]);
      SendSub(kSetModemStateMask + kServerOffset, v);
      if (last_modem_state_ >= 0) {
        const auto lines = static_cast<std::uint8_t>(last_modem_state_);
        last_modem_state_ = -1;
        NotifyModemState(lines, ModemReport::Always);
      }
      return;
    case kPurge:
      // The device purges first, then the request is echoed. A value of any other length gets no
      // reply.
      if (v.size() == 1) {
        device_.Purge(static_cast<unsigned char>(v[0]));
        SendSub(kPurge + kServerOffset, v);
      }
      return;
    // Reports are sent by a server, so the same codes arriving from the client are ignored without
    // a note.
    case kNotifyLineState:
    case kNotifyModemState:
      return;
    default:
      device_.Note("unknown Com Port command " + std::to_string(cmd));
      return;
  }
}

// Callbacks run inside Feed, so replies they queue follow the order of the incoming bytes.
void TelnetComPortServer::Receive(std::string_view bytes) { decoder_.Feed(bytes, *this); }

// Outside binary mode a CR travels as CR NUL; the NUL is not data.
void TelnetComPortServer::Data(std::string_view data) {
  if (client_binary_) {
    // Even in binary mode the last byte is tracked, so a CR that ends this chunk still pairs with
    // a NUL at the start of the next one if binary mode is dropped in between.
    last_was_cr_ = data.back() == '\r';
    device_.DataFromClient(data);
    return;
  }
  plain_.clear();
  for (char ch : data) {
    // Removes only a NUL directly after a CR, including across calls through last_was_cr_. For
    // example, "A\r\0B" reaches the device as "A\rB", while a NUL anywhere else is kept.
    if (!(ch == '\0' && last_was_cr_)) plain_ += ch;
    last_was_cr_ = ch == '\r';
  }
  if (!plain_.empty()) device_.DataFromClient(plain_);
}

// Data shares out_ with commands and replies, so everything reaches the client in the order it was
// queued.
void TelnetComPortServer::SendData(std::string_view bytes) { AppendEscaped(out_, bytes); }

void TelnetComPortServer::NotifyModemState(std::uint8_t lines, ModemReport when) {
  const bool force = when == ModemReport::Always;
  // Only the upper four bits, the line states, are kept. The lower four are filled in below as
  // change bits.
  lines &= 0xF0;
  const int last = last_modem_state_;
  // An unforced call with the same lines does nothing, not even logging. With no earlier report
  // (-1), any call goes on.
  if (!force && last == lines) return;
  std::uint8_t state = lines;
  // Change bits are computed against the last remembered state, or against zero when there is
  // none, and only for CD, DSR and CTS.
  const std::uint8_t delta = static_cast<std::uint8_t>(lines ^ (last < 0 ? 0 : last));
  if (delta & kMsCd) state |= kMsDeltaCd;
  if (delta & kMsDsr) state |= kMsDeltaDsr;
  if (delta & kMsCts) state |= kMsDeltaCts;
  // Recorded before the send checks below, so a state that is held back, whether before agreement,
  // under never_notify or by the mask, is still the baseline for the next change and for the
  // forced report on agreement.
  last_modem_state_ = lines;
  if (!com_port_agreed_ || never_notify || refuse_com_port) return;
  // The client's mask selects the bits it hears about; a report goes out when a selected
  // line changed (or when forced: the first report after agreeing, or after a new mask).
  const auto masked = static_cast<std::uint8_t>(state & modem_mask_);
  // Without force, a report needs a selected line to have changed or a selected change bit to be
  // set. For example, with a mask selecting only CD, a change of CTS alone sends nothing.
  if (!force && (delta & modem_mask_) == 0 && (masked & 0x0F) == 0) return;
  SendSub(kNotifyModemState + kServerOffset, std::string(1, static_cast<char>(masked)));
}

std::string TelnetComPortServer::TakeOutput() {
  std::string o;
  // Swapping hands over the queued bytes and leaves out_ empty, so HasOutput() is false until
  // something new is queued.
  o.swap(out_);
  return o;
}

}  // namespace cs::modemsim
