#include "platform/serial/gensio_port.h"

#include <fcntl.h>
#include <gensio/gensio.h>
#include <gensio/sergensio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cs::serial {

namespace {

constexpr double kTick = 1.0 / 18.2;
constexpr unsigned char kXon = 17;
constexpr unsigned char kXoff = 19;
// With XON/XOFF the driver asks the modem to pause above this many waiting characters and to
// go on below the lower mark.
constexpr std::size_t kXoffAbove = 768;
constexpr std::size_t kXonBelow = 256;
// Output is handed to gensio in blocks of this size; a sender waits while this much is queued.
constexpr std::size_t kTxBlock = 65536;
constexpr std::size_t kTxLimit = 262144;
// At most this much received data waits unread. A device's reading pauses there (the driver's
// own buffer and the handshake hold the rest); a network port goes on reading, so that the
// modem state and the connection's end are seen whatever the backlog, and drops the data
// beyond, as a UART overruns.
constexpr std::size_t kRxLimit = 65536;
// Telnet answers that the far end does not take: a peer that sends requests without reading
// the answers is a line gone.
constexpr std::size_t kAnswersLimit = 65536;

double Now() { return posix::MonotonicSeconds(); }

int EventTrampoline(gensio*, void* user_data, int event, int err, unsigned char* buf,
                    gensiods* buflen, const char* const*) {
  auto* port = static_cast<GensioSerialPort*>(user_data);
  std::size_t len = buflen ? *buflen : 0;
  const int rv = port->OnEvent(event, err, buf, buflen ? &len : nullptr);
  if (buflen) *buflen = len;
  return rv;
}

void ControlDone(sergensio*, int err, unsigned int val, void* cb_data) {
  auto* p = static_cast<GensioSerialPort::Pending*>(cb_data);
  p->done = true;
  p->err = err;
  p->val = val;
  p->port->MarkServed();
}

struct OpenState {
  GensioLoop* loop;
  bool done = false;
  int err = 0;
};

void OpenDone(gensio*, int err, void* data) {
  auto* st = static_cast<OpenState*>(data);
  st->done = true;
  st->err = err;
  st->loop->MarkServed();
}

void CloseDone(gensio*, void* data) {
  auto* st = static_cast<OpenState*>(data);
  st->done = true;
  st->loop->MarkServed();
}

unsigned GensioParity(LineParity parity) {
  switch (parity) {
    case LineParity::Odd:
      return SERGENSIO_PARITY_ODD;
    case LineParity::Even:
      return SERGENSIO_PARITY_EVEN;
    case LineParity::None:
      break;
  }
  return SERGENSIO_PARITY_NONE;
}

unsigned char ComPortParity(LineParity parity) {
  switch (parity) {
    case LineParity::Odd:
      return telnet::kParityOdd;
    case LineParity::Even:
      return telnet::kParityEven;
    case LineParity::None:
      break;
  }
  return telnet::kParityNone;
}

long SpeedOf(speed_t s) {
  switch (s) {
    case B300:
      return 300;
    case B600:
      return 600;
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}

// Why the line went, from gensio's error on a read or a write.
std::string LineFailure(int err) {
  return err == GE_REMCLOSE ? "the far end closed the connection"
                            : std::string("the line failed: ") + gensio_err_to_str(err);
}

bool IsUsbAdapter(const std::string& path) {
  char real[4096];
  if (!realpath(path.c_str(), real)) return false;
  const std::string r = real;
  return r.find("/ttyUSB") != std::string::npos || r.find("/ttyACM") != std::string::npos;
}

}  // namespace

GensioSerialPort::GensioSerialPort(GensioLoop& loop, EnvLookup env)
    : loop_(loop), env_(std::move(env)) {
  if (!env_) env_ = [](const char* name) -> const char* { return std::getenv(name); };
  before_wait_token_ = loop_.AddBeforeWait([this] { Flush(); });
}

GensioSerialPort::~GensioSerialPort() {
  Close();
  loop_.RemoveBeforeWait(before_wait_token_);
}

std::string GensioSerialPort::Detail() const {
  const std::string log = loop_.RecentLog();
  return log.empty() ? std::string() : " (" + log + ")";
}

bool GensioSerialPort::Open(const PortSettings& settings) {
  handshake_ = settings.handshake;
  if (io_) {
    // Set up anew at another speed: the line and the connection stay as they are.
    error_.clear();
    return Configure(settings);
  }
  error_.clear();
  warning_.clear();
  gone_ = false;
  got_modem_state_ = false;
  dcd_ = false;
  modem_lines_ = false;
  dtr_untrusted_ = false;
  rx_.clear();
  DropQueuedOutput();
  network_ = false;
  telnet_ = telnet::ComPortClient();
  tx_paused_ = false;
  sent_xoff_ = false;
  rx_held_ = false;
  if (!loop_.Ready()) {
    error_ = loop_.StartError();
    return false;
  }
  const std::string var = "CS_COM" + std::to_string(settings.port);
  address_ = ResolvePortAddress(settings.port, env_(var.c_str()));
  switch (address_.kind) {
    case PortAddress::Kind::Invalid:
      error_ = address_.label + ": " + address_.error;
      return false;
    case PortAddress::Kind::Device:
      return OpenDevice(address_, settings);
    case PortAddress::Kind::Network:
      return OpenNetwork(address_, settings);
  }
  return false;
}

bool GensioSerialPort::StartGensio(const std::string& stack_text, double timeout) {
  loop_.ClearLog();
  int rv = str_to_gensio(stack_text.c_str(), loop_.Os(), EventTrampoline, this, &io_);
  if (rv) {
    io_ = nullptr;
    error_ = address_.label + " cannot be set up: " + gensio_err_to_str(rv) + Detail();
    return false;
  }
  OpenState st{&loop_};
  rv = gensio_open(io_, OpenDone, &st);
  if (rv) {
    gensio_free(io_);
    io_ = nullptr;
    error_ = address_.label + " cannot be opened: " + gensio_err_to_str(rv) + Detail();
    return false;
  }
  const double deadline = Now() + timeout;
  while (!st.done && Now() < deadline) loop_.Wait(std::min(kTick, deadline - Now()));
  if (!st.done || st.err) {
    const std::string why = st.done ? gensio_err_to_str(st.err) : "no answer in time";
    if (st.done) {
      gensio_free(io_);
      io_ = nullptr;
    } else {
      ReleaseGensio();  // abandon the attempt; gensio finishes it inside the loop
    }
    error_ = address_.label + " cannot be opened: " + why + Detail();
    return false;
  }
  last_tx_progress_ = Now();
  if (network_) {
    // Offer the Com Port option; once agreed the client asks for the modem lines it watches.
    telnet_.Start();
    urgent_ += telnet_.TakeOutput();
    gensio_set_read_callback_enable(io_, true);
    Flush();
    return true;
  }
  sio_ = gensio_to_sergensio(io_);
  if (!sio_) {
    ReleaseGensio();
    error_ = address_.label + " is not a serial port";
    return false;
  }
  gensio_set_read_callback_enable(io_, true);
  // Ask for the carrier (and CTS) changes; the answers come as modem-state events. The far
  // end ANDs its reports with this mask, so the lines themselves are asked for with their
  // change bits.
  sergensio_modemstate(sio_, SERGENSIO_MODEMSTATE_CD_CHANGED | SERGENSIO_MODEMSTATE_CD |
                                 SERGENSIO_MODEMSTATE_CTS_CHANGED | SERGENSIO_MODEMSTATE_CTS);
  return true;
}

bool GensioSerialPort::OpenDevice(const PortAddress& a, const PortSettings& s) {
  struct stat st {};
  if (stat(a.device.c_str(), &st) != 0) {
    error_ = a.label + ": " + a.device + " does not exist (set CS_COM" + std::to_string(s.port) +
             " to the modem's serial device or to rfc2217://HOST:PORT)";
    return false;
  }
  if (!S_ISCHR(st.st_mode)) {
    error_ = a.label + ": " + a.device + " is not a serial port";
    return false;
  }
  // Held open for as long as the port is, so that no close of ours is the last one (the last
  // close of a line set to hang up on close would drop DTR under the caller).
  holder_fd_ = ::open(a.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (holder_fd_ < 0) {
    const int why = errno;
    error_ = a.label + ": " + a.device + " cannot be opened: " + std::strerror(why);
    // Serial devices belong to a group (dialout on Debian) whose members may open them.
    if (why == EACCES || why == EPERM)
      error_ += " (the user running the door needs the device's group, usually dialout)";
    return false;
  }
  termios tio{};
  if (tcgetattr(holder_fd_, &tio) != 0) {
    error_ = a.label + ": " + a.device + " is not a serial port";
    ::close(holder_fd_);
    holder_fd_ = -1;
    return false;
  }
  int bits = 0;
  modem_lines_ = ioctl(holder_fd_, TIOCMGET, &bits) == 0;

  long speed = s.speed;
  int data_bits = s.data_bits;
  LineParity parity = s.parity;
  if (speed == 0) {
    // Speed and line format stay as the BBS left them.
    speed = SpeedOf(cfgetospeed(&tio));
    if (speed == 0) speed = 9600;
    switch (tio.c_cflag & CSIZE) {
      case CS5:
        data_bits = 5;
        break;
      case CS6:
        data_bits = 6;
        break;
      case CS7:
        data_bits = 7;
        break;
      default:
        data_bits = 8;
        break;
    }
    parity = (tio.c_cflag & PARENB) != 0
                 ? ((tio.c_cflag & PARODD) != 0 ? LineParity::Odd : LineParity::Even)
                 : LineParity::None;
  }
  if (data_bits < 5 || data_bits > 8) data_bits = 8;
  // local: the kernel ignores the modem lines (the door watches the carrier itself);
  // -hangup_when_done: closing leaves DTR up; nouucplock: the BBS owns the line already.
  const std::string stack_text = "serialdev(nouucplock)," + a.device + "," +
                                 LineFormat(speed, data_bits, parity) +
                                 ",rtscts,local,-hangup_when_done";
  if (!StartGensio(stack_text, timing_.connect)) {
    ::close(holder_fd_);
    holder_fd_ = -1;
    return false;
  }
  PortSettings applied = s;
  applied.speed = 0;  // already set up by the open
  if (!Configure(applied)) {
    Close();
    return false;
  }
  if (!modem_lines_) {
    warning_ = a.label +
               " cannot report its modem lines: the door cannot tell a connected "
               "caller from an empty line there.";
  } else if (IsUsbAdapter(a.device) && CarrierLost()) {
    warning_ = a.label +
               " is a USB serial adapter that shows no carrier although a caller "
               "should be on line: if it has no carrier-detect line, the door cannot tell a "
               "connected caller from an empty line there.";
  }
  return true;
}

bool GensioSerialPort::OpenNetwork(const PortAddress& a, const PortSettings& s) {
  const double deadline = Now() + timing_.connect;
  network_ = true;
  const std::string stack_text = "tcp," + a.host + "," + std::to_string(a.tcp_port);
  if (!StartGensio(stack_text, timing_.connect)) return false;
  // The Com Port option is negotiated after the connection is up. The first modem-state
  // report tells that the far end is ready.
  while (!got_modem_state_ && !gone_ &&
         telnet_.ComPortState() != telnet::ComPortClient::ComPort::Refused && Now() < deadline)
    loop_.Wait(std::min(kTick, deadline - Now()));
  if (gone_) {
    const std::string why = error_;
    ReleaseGensio();
    error_ = why;
    return false;
  }
  if (!got_modem_state_) {
    ReleaseGensio();
    if (telnet_.ComPortState() != telnet::ComPortClient::ComPort::Agreed)
      error_ = a.label + " does not speak the Com Port Control option (RFC 2217)";
    else
      error_ = a.label + " reports no modem state, so its carrier cannot be watched";
    return false;
  }
  modem_lines_ = true;
  if (!Configure(s)) {
    ReleaseGensio();
    return false;
  }
  return true;
}

bool GensioSerialPort::Configure(const PortSettings& s) {
  handshake_ = s.handshake;
  using namespace telnet;
  if (s.speed > 0) {
    std::uint32_t actual = 0;
    const auto speed = static_cast<unsigned>(s.speed);
    if (!Set("speed " + std::to_string(s.speed), sergensio_baud, speed, kSetBaud, speed, &actual))
      return false;
    if (actual != speed) {
      error_ = address_.label + " runs at " + std::to_string(actual) + " instead of " +
               std::to_string(s.speed) + " bps";
      return false;
    }
    const int data_bits = s.data_bits >= 5 && s.data_bits <= 8 ? s.data_bits : 8;
    if (!Set("word length " + std::to_string(data_bits), sergensio_datasize,
             static_cast<unsigned>(data_bits), kSetDataSize, static_cast<std::uint32_t>(data_bits),
             &actual))
      return false;
    if (!Set("parity", sergensio_parity, GensioParity(s.parity), kSetParity,
             ComPortParity(s.parity), &actual))
      return false;
    if (!Set("stop bits", sergensio_stopbits, 1, kSetStopSize, 1, &actual)) return false;
  }
  // Both handshakes wait for CTS; XON/XOFF is done here in the driver.
  std::uint32_t flow = 0;
  if (!Set("CTS handshake", sergensio_flowcontrol, SERGENSIO_FLOWCONTROL_RTS_CTS, kSetControl,
           kCtlFlowHardware, &flow) &&
      modem_lines_)
    return false;
  std::uint32_t dtr = 0;
  bool timed_out = false;
  if (!dtr_untrusted_ &&
      !Set("DTR on", sergensio_dtr, SERGENSIO_DTR_ON, kSetControl, kCtlDtrOn, &dtr, &timed_out)) {
    if (network_ && timed_out && !gone_) {
      // The server took every setting but leaves DTR unanswered (ser2net in front of a device
      // without modem lines does): the line carries data, but no hang-up can rely on DTR.
      dtr_untrusted_ = true;
      warning_ = address_.label +
                 " took its settings but gave no answer to DTR: DTR cannot be trusted on this "
                 "port, so the door hangs up with the modem's escape code (+++ and ATH0).";
    } else if (modem_lines_) {
      return false;
    }
  }
  error_.clear();
  return true;
}

bool GensioSerialPort::Control(const std::string& what, ControlFn fn, unsigned value,
                               unsigned* actual, bool* timed_out) {
  if (timed_out) *timed_out = false;
  if (!io_ || !sio_) return false;
  Pending& p = pendings_.emplace_back(Pending{this});
  const int rv = fn(sio_, value, ControlDone, &p);
  if (rv) {
    error_ = address_.label + " refused " + what + ": " + gensio_err_to_str(rv) + Detail();
    return false;
  }
  if (!AwaitAnswer(
          what, [&p] { return p.done; }, timed_out))
    return false;
  if (p.err) {
    error_ = address_.label + " refused " + what + ": " + gensio_err_to_str(p.err) + Detail();
    return false;
  }
  if (actual) *actual = p.val;
  return true;
}

bool GensioSerialPort::AwaitAnswer(const std::string& what, const std::function<bool()>& answered,
                                   bool* timed_out) {
  const double deadline = Now() + timing_.control;
  while (!answered() && !gone_) {
    const double left = deadline - Now();
    if (left <= 0) {
      if (timed_out) *timed_out = true;
      error_ = address_.label + " gave no answer to " + what;
      return false;
    }
    loop_.Wait(std::min(kTick, left));
  }
  return answered();  // not answered: the line went away meanwhile (error_ says why)
}

bool GensioSerialPort::Set(const std::string& what, ControlFn fn, unsigned value,
                           unsigned char command, std::uint32_t com_value, std::uint32_t* actual,
                           bool* timed_out) {
  if (network_) return ComControl(what, command, com_value, actual, timed_out);
  unsigned got = 0;
  if (!Control(what, fn, value, &got, timed_out)) return false;
  if (actual) *actual = got;
  return true;
}

bool GensioSerialPort::ComControl(const std::string& what, unsigned char command,
                                  std::uint32_t value, std::uint32_t* actual, bool* timed_out) {
  if (timed_out) *timed_out = false;
  if (!io_ || gone_) return false;
  const unsigned before = telnet_.Answers(command);
  telnet_.Request(command, command == telnet::kSetBaud ? telnet::ComPortClient::Value32(value)
                                                       : std::string(1, static_cast<char>(value)));
  urgent_ += telnet_.TakeOutput();
  Flush();
  const auto answered = [&] { return telnet_.Answers(command) != before; };
  if (!AwaitAnswer(what, answered, timed_out)) return false;
  if (actual) *actual = telnet_.Answer(command);
  return true;
}

void GensioSerialPort::DropQueuedOutput() {
  tx_.clear();
  tx_sent_ = 0;
  wire_.clear();
  wire_sent_ = 0;
  urgent_.clear();
}

void GensioSerialPort::SetLineGone(const std::string& why) {
  if (gone_) return;
  gone_ = true;
  dcd_ = false;
  error_ = address_.label + ": " + why;
  DropQueuedOutput();
  if (io_) {
    gensio_set_read_callback_enable(io_, false);
    gensio_set_write_callback_enable(io_, false);
  }
  loop_.MarkServed();
}

int GensioSerialPort::OnEvent(int event, int err, unsigned char* buf, std::size_t* len) {
  switch (event) {
    case GENSIO_EVENT_READ: {
      if (err) {
        SetLineGone(LineFailure(err));
        if (len) *len = 0;
        return 0;
      }
      if (!network_) {
        Received(buf, *len);
        return 0;
      }
      rx_scratch_.clear();
      const bool was_suspended = telnet_.Suspended();
      telnet_.Receive(std::string_view(reinterpret_cast<const char*>(buf), *len), rx_scratch_);
      if (telnet_.ModemState() >= 0) {
        got_modem_state_ = true;
        dcd_ = (telnet_.ModemState() & telnet::kMsCd) != 0;
      }
      Received(reinterpret_cast<const unsigned char*>(rx_scratch_.data()), rx_scratch_.size());
      if (telnet_.HasOutput()) urgent_ += telnet_.TakeOutput();
      if (!urgent_.empty() || was_suspended != telnet_.Suspended()) Flush();
      if (urgent_.size() > kAnswersLimit)
        SetLineGone("the far end sends requests but does not read the answers");
      return 0;
    }
    case GENSIO_EVENT_WRITE_READY:
      gensio_set_write_callback_enable(io_, false);
      Flush();
      loop_.MarkServed();
      return 0;
    case GENSIO_EVENT_SER_MODEMSTATE: {
      if (!buf) return 0;
      unsigned state = 0;
      std::memcpy(&state, buf, sizeof state);
      got_modem_state_ = true;
      dcd_ = (state & SERGENSIO_MODEMSTATE_CD) != 0;
      loop_.MarkServed();
      return 0;
    }
    default:
      return GE_NOTSUP;
  }
}

void GensioSerialPort::Received(const unsigned char* data, std::size_t n) {
  // Room for what arrived: a device's reading pauses at the limit (after this read), a
  // network port's data beyond it is lost.
  std::size_t room = network_ ? kRxLimit - std::min(kRxLimit, rx_.size()) : n;
  if (handshake_ == HandshakeKind::CtsXonXoff) {
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = data[i];
      if (c == kXon || c == kXoff) {
        tx_paused_ = (c == kXoff);
        continue;
      }
      if (room > 0) {
        rx_.push_back(c);
        --room;
      }
    }
  } else {
    rx_.insert(rx_.end(), data, data + std::min(n, room));
  }
  if (rx_.size() >= kRxLimit && !rx_held_ && !network_) {
    rx_held_ = true;
    gensio_set_read_callback_enable(io_, false);
  }
  UpdateReceiveThrottle();
  loop_.MarkServed();
}

void GensioSerialPort::Flush() {
  if (!io_ || gone_) return;
  if (network_)
    FlushNetwork();
  else
    FlushDevice();
}

long GensioSerialPort::WriteToGensio(const char* p, std::size_t n) {
  gensiods count = 0;
  const int rv = gensio_write(io_, &count, p, n, nullptr);
  if (rv) {
    SetLineGone(LineFailure(rv));
    return -1;
  }
  if (count > 0) last_tx_progress_ = Now();
  return static_cast<long>(count);
}

bool GensioSerialPort::PushFrom(std::string& from, std::size_t& done) {
  const std::size_t n = from.size() - done;
  if (n == 0) return true;
  const long count = WriteToGensio(from.data() + done, n);
  if (count < 0) return false;
  done += static_cast<std::size_t>(count);
  if (done == from.size()) {
    from.clear();
    done = 0;
    return true;
  }
  // What went is dropped from the front now and then, not on every write.
  if (done >= kTxBlock) {
    from.erase(0, done);
    done = 0;
  }
  gensio_set_write_callback_enable(io_, true);
  return false;
}

void GensioSerialPort::FlushDevice() {
  std::size_t urgent_done = 0;
  if (!PushFrom(urgent_, urgent_done)) {
    urgent_.erase(0, urgent_done);
    return;
  }
  if (tx_paused_) return;
  PushFrom(tx_, tx_sent_);
}

void GensioSerialPort::FlushNetwork() {
  // Bytes go in the order they are to arrive: what wire_ holds already, then our own XON/XOFF
  // and telnet commands, then the next piece of data.
  for (;;) {
    if (!PushFrom(wire_, wire_sent_)) return;
    if (!urgent_.empty()) {
      wire_ += urgent_;
      urgent_.clear();
      continue;
    }
    if (tx_.size() == tx_sent_ || tx_paused_ || telnet_.Suspended()) return;
    if (!SendDataPiece()) return;
  }
}

bool GensioSerialPort::SendDataPiece() {
  // Data up to the next IAC is written straight from tx_; a block that starts with an IAC goes
  // through wire_, escaped.
  const std::size_t n = tx_.size() - tx_sent_;
  const char* const start = tx_.data() + tx_sent_;
  const char* const iac = std::find(start, start + n, static_cast<char>(telnet::kIac));
  bool all_went = true;
  if (iac == start) {
    const std::size_t block = std::min(kTxBlock, n);
    telnet::AppendEscaped(wire_, std::string_view(start, block));
    tx_sent_ += block;
  } else {
    const auto run = static_cast<std::size_t>(iac - start);
    const long count = WriteToGensio(start, run);
    if (count < 0) return false;
    tx_sent_ += static_cast<std::size_t>(count);
    all_went = static_cast<std::size_t>(count) == run;
  }
  DropSentData();
  if (!all_went) gensio_set_write_callback_enable(io_, true);
  return all_went;
}

void GensioSerialPort::DropSentData() {
  if (tx_sent_ == tx_.size()) {
    tx_.clear();
    tx_sent_ = 0;
  } else if (tx_sent_ >= kTxBlock && tx_sent_ >= tx_.size() - tx_sent_) {
    // Dropped from the front once at least as much went as is left, so that moving the rest
    // down costs no more than what went.
    tx_.erase(0, tx_sent_);
    tx_sent_ = 0;
  }
}

void GensioSerialPort::UpdateReceiveThrottle() {
  if (handshake_ != HandshakeKind::CtsXonXoff || !io_) return;
  if (!sent_xoff_ && rx_.size() > kXoffAbove) {
    sent_xoff_ = true;
    urgent_ += static_cast<char>(kXoff);
    Flush();
  } else if (sent_xoff_ && rx_.size() < kXonBelow) {
    sent_xoff_ = false;
    urgent_ += static_cast<char>(kXon);
    Flush();
  }
}

void GensioSerialPort::DiscardInput() {
  if (!io_) return;
  loop_.ServeReady();  // what has arrived by now counts as received
  rx_.clear();
  if (rx_held_ && !gone_) {
    rx_held_ = false;
    gensio_set_read_callback_enable(io_, true);
  }
  UpdateReceiveThrottle();
}

int GensioSerialPort::Available() {
  if (rx_.empty()) loop_.Wait(kTick);
  return static_cast<int>(rx_.size());
}

int GensioSerialPort::ReadChar() {
  if (rx_.empty()) return -1;
  const int c = rx_.front();
  rx_.pop_front();
  if (rx_held_ && rx_.size() < kRxLimit / 2 && !gone_) {
    rx_held_ = false;
    gensio_set_read_callback_enable(io_, true);
  }
  UpdateReceiveThrottle();
  return c;
}

bool GensioSerialPort::SendChar(char c) {
  if (!io_ || gone_) return true;  // a line that is gone takes nothing; CarrierLost tells
  // Wait while the modem holds us with XOFF or the line cannot take more.
  while (tx_paused_ || TxPending() >= kTxLimit) {
    Flush();
    if (gone_) return true;
    if (!tx_paused_ && TxPending() < kTxLimit) break;
    if (carrier_watch_ == CarrierWatchMode::GiveUp && CarrierLost()) return false;
    if (Now() - last_tx_progress_ > timing_.stall) {
      SetLineGone("the line stopped taking data");
      return true;
    }
    loop_.Wait(kTick);
  }
  if (TxPending() == 0 && !tx_paused_) last_tx_progress_ = Now();
  tx_.push_back(c);
  if (TxPending() >= kTxBlock) Flush();
  return true;
}

void GensioSerialPort::SendString(std::string_view text) {
  while (!text.empty()) {
    if (!io_ || gone_) return;
    if (tx_paused_ || TxPending() >= kTxLimit) {
      SendChar(text.front());  // waits for room; a character it cannot send is skipped
      text.remove_prefix(1);
      continue;
    }
    const std::size_t n = std::min(kTxLimit - TxPending(), text.size());
    if (TxPending() == 0) last_tx_progress_ = Now();
    tx_.append(text.data(), n);
    text.remove_prefix(n);
    if (TxPending() >= kTxBlock) Flush();
  }
}

bool GensioSerialPort::CarrierLost() {
  if (!io_) return false;
  if (gone_) return true;
  if (!modem_lines_) return false;  // cannot tell: the start-up warning said so
  if (holder_fd_ >= 0) {
    int bits = 0;
    if (ioctl(holder_fd_, TIOCMGET, &bits) == 0) return (bits & TIOCM_CD) == 0;
  }
  loop_.ServeReady();
  return gone_ || !dcd_;
}

void GensioSerialPort::SetDtr(bool on) {
  if (!io_ || gone_ || dtr_untrusted_) return;
  Flush();
  bool timed_out = false;
  const bool ok =
      Set(on ? "DTR on" : "DTR off", sergensio_dtr, on ? SERGENSIO_DTR_ON : SERGENSIO_DTR_OFF,
          telnet::kSetControl, on ? telnet::kCtlDtrOn : telnet::kCtlDtrOff, nullptr, &timed_out);
  if (!ok && timed_out && address_.kind == PortAddress::Kind::Network)
    SetLineGone("the network port stopped answering");
}

void GensioSerialPort::ReleaseGensio() {
  if (!io_) return;
  OpenState st{&loop_};
  if (gensio_close(io_, CloseDone, &st) == 0) {
    const double until = Now() + 2.0;
    while (!st.done && Now() < until) loop_.Wait(kTick);
  }
  gensio_free(io_);
  io_ = nullptr;
  sio_ = nullptr;
  pendings_.clear();
}

void GensioSerialPort::Close() {
  if (!io_) return;
  // What the door sent goes out before the line is let go.
  const double until = Now() + timing_.drain;
  while (!gone_ && (TxPending() > 0 || !urgent_.empty()) && Now() < until) {
    Flush();
    if (TxPending() == 0 && urgent_.empty()) break;
    loop_.Wait(kTick);
  }
  // Take in what the far end still sent: closing a connection with unread data makes the
  // system reset it, and a reset may lose what the door sent last.
  loop_.ServeReady();
  ReleaseGensio();
  if (holder_fd_ >= 0) {
    // The last close must not hang up: the caller stays on line for the BBS.
    termios tio{};
    if (tcgetattr(holder_fd_, &tio) == 0 && (tio.c_cflag & HUPCL)) {
      tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
      tcsetattr(holder_fd_, TCSANOW, &tio);
    }
    ::close(holder_fd_);
    holder_fd_ = -1;
  }
  rx_.clear();
  DropQueuedOutput();
}

}  // namespace cs::serial
