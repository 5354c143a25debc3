/*
 * Runs an RFC 2217 server on the loopback address for one SimLine and one client at a time, and
 * logs each setting and event through EventLog. Step drives everything: the line's time moves to
 * now, timed faults may close or stall the connection, line data and fault traffic go to the
 * TelnetComPortServer, whose output queues in pending_ and is written as the socket takes it, then
 * poll waits for a connection, input or room to send. PortDevice turns the client's settings into
 * log lines and line calls, and keeps the door's latest bytes so Misbehave can match the
 * text-triggered faults. Each accepted connection gets a fresh PortDevice and telnet server, while
 * the line and carrier_cut_ persist across connections.
 */
#include "tools/modemsim/line_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

namespace cs::modemsim {

using namespace telnet;

// The lock is held across both the store and the file write, so lines from several threads keep
// the same order in memory and in the file; with no file only the memory copy is kept.
void EventLog::Line(const std::string& text) {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.push_back(text);
  if (out_) {
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
  }
}

// Returns a copy made under the lock, so a test can go through it while the server keeps logging.
std::vector<std::string> EventLog::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

// Matches whole lines only: "baud 2400" is not found in "baud 24000".
bool EventLog::Contains(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mu_);
  for (const auto& l : lines_)
    if (l == text) return true;
  return false;
}

// The serial port behind the server: forwards to the line and logs what the door asked.
class LineServer::PortDevice : public ComPortDevice {
 public:
  PortDevice(SimLine& line, EventLog& log) : line_(line), log_(log) {}
  void DataFromClient(std::string_view bytes) override {
    line_.FromDte(bytes);
    // The latest of what the door sent, for the faults set off by a text.
    sent_.append(bytes);
    // Past 8192 bytes only the last 4096 are kept, which bounds memory while a trigger text up to
    // that length that ends in them is still found.
    if (sent_.size() > 8192) sent_.erase(0, sent_.size() - 4096);
  }
  // The door has sent `text` on this connection (and it is not empty).
  bool HasSent(const std::string& text) const {
    // An empty text never matches, which is how an unset Faults trigger stays off.
    return !text.empty() && sent_.find(text) != std::string::npos;
  }
  std::uint32_t SetBaud(std::uint32_t baud) override {
    // A zero speed is an RFC 2217 query: it is not logged or set on the line, only answered by the
    // base class.
    if (baud) {
      log_.Line("baud " + std::to_string(baud));
      line_.SetSpeed(baud);
    }
    return ComPortDevice::SetBaud(baud);
  }
  int SetDataSize(int bits) override {
    if (bits) log_.Line("datasize " + std::to_string(bits));
    return ComPortDevice::SetDataSize(bits);
  }
  int SetParity(int parity) override {
    static const char* const kNames[] = {"ask", "none", "odd", "even", "mark", "space"};
    // Codes 1 to 5 name the RFC 2217 parities, larger ones log as "other", and zero is not logged.
    if (parity) log_.Line(std::string("parity ") + (parity <= 5 ? kNames[parity] : "other"));
    return ComPortDevice::SetParity(parity);
  }
  int SetStopSize(int stop) override {
    if (stop) log_.Line("stopsize " + std::to_string(stop));
    return ComPortDevice::SetStopSize(stop);
  }
  int SetControl(int value) override {
    // Only flow and DTR codes are logged and only DTR reaches the line; every value is still
    // answered by the base class.
    switch (value) {
      case kCtlFlowNone:
        log_.Line("flow none");
        break;
      case kCtlFlowXonXoff:
        log_.Line("flow xonxoff");
        break;
      case kCtlFlowHardware:
        log_.Line("flow hardware");
        break;
      case kCtlDtrOn:
        log_.Line("dtr on");
        line_.SetDtr(true);
        break;
      case kCtlDtrOff:
        log_.Line("dtr off");
        line_.SetDtr(false);
        break;
      default:
        break;
    }
    return ComPortDevice::SetControl(value);
  }
  // Only logged: neither the line's data nor pending_ is discarded.
  void Purge(int which) override { log_.Line("purge " + std::to_string(which)); }
  void Note(std::string_view text) override { log_.Line("note " + std::string(text)); }

 private:
  SimLine& line_;
  EventLog& log_;
  std::string sent_;
};

namespace {
// Seconds on the monotonic clock, so changes to the wall clock do not move the line's time.
double Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Subnegotiations no client should have to take, each properly closed: a modem state without
// its value, a command nobody defined, an empty one, one far too long, and a stray SE.
std::string MalformedBurst() {
  std::string b;
  auto sb = [&b](std::initializer_list<int> bytes) {
    b += static_cast<char>(kIac);
    b += static_cast<char>(kSb);
    for (int x : bytes) b += static_cast<char>(x);
    b += static_cast<char>(kIac);
    b += static_cast<char>(kSe);
  };
  sb({kComPort, kNotifyModemState + kServerOffset});
  sb({kComPort, 200, 1, 2, 3});
  sb({kComPort});
  sb({});
  b += static_cast<char>(kIac);
  b += static_cast<char>(kSb);
  b += static_cast<char>(kComPort);
  // 300 bytes of 0x07 make the overlong one; none is 255, so nothing inside needs IAC doubling.
  b += std::string(300, '\x07');
  b += static_cast<char>(kIac);
  b += static_cast<char>(kSe);
  // This last IAC SE has no SB before it: the stray SE.
  b += static_cast<char>(kIac);
  b += static_cast<char>(kSe);
  return b;
}

// Answers that break the client's bookkeeping: a speed answer of the wrong length, and a
// subnegotiation that is opened and never closed, so whatever the server says next is lost
// inside it.
std::string BrokenSubnegotiation() {
  std::string b;
  // A speed answer with one value byte, where RFC 2217 carries four.
  for (int x :
       {int{kIac}, int{kSb}, int{kComPort}, kSetBaud + kServerOffset, 1, int{kIac}, int{kSe}})
    b += static_cast<char>(x);
  b += static_cast<char>(kIac);
  b += static_cast<char>(kSb);
  b += static_cast<char>(kComPort);
  b += static_cast<char>(kNotifyModemState + kServerOffset);
  // IAC followed by a byte that is not SE, so the subnegotiation opened above is never closed.
  b += static_cast<char>(kIac);
  b += static_cast<char>(kNotifyModemState);
  return b;
}
}  // namespace

LineServer::LineServer(SimLine& line, EventLog& log, Faults faults)
    : line_(line), log_(log), faults_(std::move(faults)), start_(Monotonic()) {
  // Ignored for the whole process, so a write to a socket the client has closed returns an error
  // instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
}

LineServer::~LineServer() {
  if (client_fd_ >= 0) ::close(client_fd_);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

double LineServer::Now() const { return Monotonic() - start_; }

bool LineServer::Listen(int port, std::string* error) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  int one = 1;
  // Lets a restarted server bind the same port while old connections are still in TIME_WAIT.
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 4) != 0) {
    if (error) *error = std::strerror(errno);
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  // With port 0 the kernel picks the port; getsockname reads it back for Port().
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

void LineServer::Accept() {
  // Non-blocking, so recv and send in a step never wait; only poll waits.
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  if (client_fd_ >= 0) {
    // One door per line: a second connection is turned away.
    log_.Line("refused a second connection");
    ::close(fd);
    return;
  }
  int one = 1;
  // Small answers and notifications go out at once instead of being held to coalesce.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  client_fd_ = fd;
  // Per-connection fault state starts over here; carrier_cut_ and noise_seed_ carry over to later
  // connections.
  connected_at_ = Now();
  stalled_ = false;
  malformed_sent_ = false;
  flooding_ = false;
  burst_sent_ = false;
  pending_.clear();
  // A fresh device and telnet server per connection, so sent_ and the negotiation state start
  // empty.
  port_device_ = std::make_unique<PortDevice>(line_, log_);
  telnet_ = std::make_unique<TelnetComPortServer>(*port_device_);
  telnet_->refuse_com_port = faults_.refuse;
  telnet_->never_notify = faults_.silent;
  telnet_->dtr_unanswered = faults_.mute_dtr;
  telnet_->Start();
  log_.Line("connect");
  line_.Connected(connected_at_);
}

void LineServer::Drop(const std::string& why) {
  // Does nothing without a client, so several faults in one step count ended_ once; port_device_
  // and telnet_ stay until the next Accept replaces them.
  if (client_fd_ < 0) return;
  ::close(client_fd_);
  client_fd_ = -1;
  ++ended_;
  pending_.clear();
  log_.Line("disconnect " + why);
}

void LineServer::Misbehave() {
  if (faults_.noise && telnet_->ComPortAgreed()) {
    // One to three bytes of any value, as noise on a telephone line gives them.
    std::string noise;
    // A linear congruential step whose bits 16 and up choose the count: from seed 1 the seed
    // becomes 1103527590, 1103527590 >> 16 is 16838, 16838 % 3 is 2, so the first step sends three
    // bytes.
    noise_seed_ = noise_seed_ * 1103515245u + 12345u;
    for (unsigned i = 0, n = 1 + (noise_seed_ >> 16) % 3; i < n; ++i) {
      noise_seed_ = noise_seed_ * 1103515245u + 12345u;
      noise += static_cast<char>((noise_seed_ >> 16) & 0xFF);
    }
    // Goes through SendData, as data from the line, not as raw protocol bytes.
    telnet_->SendData(noise);
  }
  // Once on, flooding stays on for the rest of this connection.
  if (!flooding_ && port_device_->HasSent(faults_.flood_when)) {
    flooding_ = true;
    log_.Line("flooding negotiations");
  }
  if (flooding_) {
    // Requests for options nobody has, each of which asks for an answer, while nothing the
    // door sends is read.
    static const std::string kFlood = [] {
      std::string f;
      for (int i = 0; i < 4096; ++i)
        AppendNegotiation(f, kDo, static_cast<unsigned char>(100 + i % 100));
      return f;
    }();
    while (pending_.size() < 4 * kFlood.size()) pending_ += kFlood;
  }
  if (!burst_sent_ && port_device_->HasSent(faults_.burst_when)) {
    burst_sent_ = true;
    // 256 KiB of 'x' as data in one call; carrier_cut_ then hides the carrier from this step on
    // and is never cleared.
    telnet_->SendData(std::string(std::size_t{256} * 1024, 'x'));
    carrier_cut_ = true;
    log_.Line("sent a burst of 262144 bytes");
  }
  // No once-flag is needed because Drop ends the connection.
  if (port_device_->HasSent(faults_.reset_when)) {
    // Closing with a zero linger resets the connection.
    linger lg{1, 0};
    setsockopt(client_fd_, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    Drop("reset by the server");
  }
}

void LineServer::ReadClient() {
  char buf[65536];
  const ssize_t n = ::recv(client_fd_, buf, sizeof buf, 0);
  if (n == 0) {
    Drop("by the client");
    return;
  }
  if (n < 0) {
    // EAGAIN, EWOULDBLOCK and EINTR only mean nothing this time; any other error drops the client
    // with its text as the reason.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Drop(std::strerror(errno));
    return;
  }
  telnet_->Receive(std::string_view(buf, static_cast<std::size_t>(n)));
}

void LineServer::WriteClient() {
  // Sends until the socket refuses; a short send leaves the rest at the front of pending_ for the
  // next POLLOUT.
  while (!pending_.empty()) {
    const ssize_t n = ::send(client_fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Drop(std::strerror(errno));
      return;
    }
    pending_.erase(0, static_cast<std::size_t>(n));
  }
}

void LineServer::Step(double seconds) {
  const double now = Now();
  const std::uint8_t lines = FollowLine(now);
  // Runs even while stalled, so close_after still closes a stalled connection.
  if (client_fd_ >= 0) TimedFaults(now);
  if (Serving()) {
    PassLineData();
    SendBadAnswers(lines);
    Misbehave();
  }
  // A misbehaving step may have dropped the connection.
  if (Serving()) {
    telnet_->NotifyModemState(lines);
    // Telnet output is appended behind any flood bytes already queued, so both reach the client in
    // the order they were queued.
    pending_ += telnet_->TakeOutput();
    WriteClient();
  }
  AwaitNetwork(seconds);
}

std::uint8_t LineServer::FollowLine(double now) {
  line_.Advance(now);
  std::uint8_t lines = line_.ModemLines();
  // The cut hides only CD; CTS and DSR still follow the line.
  if (carrier_cut_) lines = static_cast<std::uint8_t>(lines & ~kMsCd);
  // Logged on the first call and then only when CD changes; changes of CTS or DSR are not logged.
  if (last_lines_ < 0 || (lines & kMsCd) != (last_lines_ & kMsCd))
    log_.Line(lines & kMsCd ? "carrier on" : "carrier off");
  last_lines_ = lines;
  return lines;
}

void LineServer::TimedFaults(double now) {
  // A negative time turns the fault off; when both are due in one step the close wins.
  if (faults_.close_after >= 0 && now - connected_at_ >= faults_.close_after) {
    Drop("by the server");
  } else if (!stalled_ && faults_.stall_after >= 0 && now - connected_at_ >= faults_.stall_after) {
    stalled_ = true;
    log_.Line("stalled");
  }
}

void LineServer::PassLineData() {
  // While the client has data suspended, bytes stay in the line rather than piling up in pending_.
  if (telnet_->Suspended()) return;
  const std::string out = line_.TakeToDte();
  if (!out.empty()) telnet_->SendData(out);
}

void LineServer::SendBadAnswers(std::uint8_t lines) {
  // At most once per connection, after the option is agreed; with both faults set only the
  // malformed burst goes out.
  if (malformed_sent_ || !telnet_->ComPortAgreed()) return;
  if (faults_.malformed) {
    malformed_sent_ = true;
    telnet_->SendRaw(MalformedBurst());
    log_.Line("sent malformed subnegotiations");
  }
  if (faults_.broken && !malformed_sent_) {
    malformed_sent_ = true;
    // Sent before the open subnegotiation, so this one modem report still reaches the client.
    telnet_->NotifyModemState(lines);
    telnet_->SendRaw(BrokenSubnegotiation());
    // What it swallows is the answer to the modem-state mask, which the client does not wait
    // for; when that answer went out already (the request came with the agreement), a copy
    // follows to be swallowed, so that no answer the client waits for is lost.
    if (telnet_->ModemStateMask() != 0xFF) {
      std::string again;
      AppendComPortRequest(again, kSetModemStateMask + kServerOffset,
                           std::string(1, static_cast<char>(telnet_->ModemStateMask())));
      telnet_->SendRaw(again);
    }
    log_.Line("sent a subnegotiation that never ends");
  }
}

void LineServer::AwaitNetwork(double seconds) {
  pollfd fds[2];
  nfds_t n = 0;
  // The listening socket is always watched, so a second connection is accepted and refused even
  // while a client is served.
  if (listen_fd_ >= 0) fds[n++] = {listen_fd_, POLLIN, 0};
  const bool watch_client = Serving();
  if (watch_client) {
    // While flooding the client's input is not watched, so it is never read; POLLOUT is asked only
    // when something waits.
    short ev = flooding_ ? 0 : POLLIN;
    if (!pending_.empty()) ev |= POLLOUT;
    fds[n++] = {client_fd_, ev, 0};
  }
  // Rounds up to whole milliseconds: 0.0201 s waits 21 ms, and zero or less only checks without
  // waiting.
  const int ms = seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000));
  if (::poll(fds, n, ms) <= 0) return;
  if (listen_fd_ >= 0 && (fds[0].revents & POLLIN)) Accept();
  // The client's entry is always the last one added.
  if (watch_client && client_fd_ >= 0) ServeClient(fds[n - 1].revents);
}

void LineServer::ServeClient(short revents) {
  // While flooding nothing is read, so a hangup or error drops the client directly.
  if (flooding_ && (revents & (POLLHUP | POLLERR)))
    Drop("by the client");
  else if (revents & (POLLIN | POLLHUP | POLLERR))
    ReadClient();
  if (client_fd_ >= 0 && (revents & POLLOUT)) WriteClient();
}

void LineServer::Run(const std::function<bool()>& stop) {
  while (!stop()) Step(0.02);
}

}  // namespace cs::modemsim
