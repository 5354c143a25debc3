/*
 * Serves a SimLine on a pseudo-terminal: each step polls the master side, passes what the far end
 * wrote to the line, and keeps what the line has for it in pending_ until the device takes it. The
 * far end's speed and frame are read from the terminal settings after each read and at the end of
 * each step, logged when they change, and the speed also goes to the line. The slave side stays
 * open for the server's whole life.
 */
#include "tools/modemsim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/telnet/telnet.h"

namespace cs::modemsim {

namespace {

long SpeedOf(speed_t s) {
  static const struct {
    speed_t code;
    long bps;
  } kSpeeds[] = {{B300, 300},     {B600, 600},      {B1200, 1200},   {B2400, 2400},
                 {B4800, 4800},   {B9600, 9600},    {B19200, 19200}, {B38400, 38400},
                 {B57600, 57600}, {B115200, 115200}};
  // A speed outside the table comes out 0, which is logged but never passed to the line.
  for (const auto& e : kSpeeds)
    if (e.code == s) return e.bps;
  return 0;
}

double Monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

PtyServer::PtyServer(SimLine& line, EventLog& log) : line_(line), log_(log), start_(Monotonic()) {}

PtyServer::~PtyServer() {
  if (!link_.empty()) ::unlink(link_.c_str());
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

double PtyServer::Now() const { return Monotonic() - start_; }

bool PtyServer::Open(const std::string& link, std::string* error) {
  char name[256] = {};
  termios raw{};
  cfmakeraw(&raw);
  // 9600 until the far end sets a speed of its own.
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    *error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  device_ = name;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::unlink(link.c_str());
  if (::symlink(device_.c_str(), link.c_str()) != 0) {
    *error = "cannot make the link " + link + ": " + std::strerror(errno);
    return false;
  }
  link_ = link;
  log_.Line("pty " + device_);
  WatchSettings();
  // A pseudo-terminal has no call to wait for, so the line is told of its connection as soon as
  // the device exists.
  line_.Connected(Now());
  return true;
}

void PtyServer::WatchSettings() {
  termios tio{};
  if (tcgetattr(master_, &tio) != 0) return;
  const long baud = SpeedOf(cfgetospeed(&tio));
  const int bits = (tio.c_cflag & CSIZE) == CS5   ? 5
                   : (tio.c_cflag & CSIZE) == CS6 ? 6
                   : (tio.c_cflag & CSIZE) == CS7 ? 7
                                                  : 8;
  // Codes 0 none, 1 odd, 2 even index kNames below; mark and space parity are not told apart.
  const int parity = (tio.c_cflag & PARENB) ? ((tio.c_cflag & PARODD) ? 1 : 2) : 0;
  const int stop = (tio.c_cflag & CSTOPB) ? 2 : 1;
  if (baud != baud_) {
    baud_ = baud;
    log_.Line("baud " + std::to_string(baud));
    if (baud > 0) line_.SetSpeed(static_cast<std::uint32_t>(baud));
  }
  if (bits != data_bits_) {
    data_bits_ = bits;
    log_.Line("datasize " + std::to_string(bits));
  }
  if (parity != parity_) {
    parity_ = parity;
    static const char* const kNames[] = {"none", "odd", "even"};
    log_.Line(std::string("parity ") + kNames[parity]);
  }
  if (stop != stop_bits_) {
    stop_bits_ = stop;
    log_.Line("stopsize " + std::to_string(stop));
  }
}

void PtyServer::Step(double seconds) {
  line_.Advance(Now());
  const std::uint8_t lines = line_.ModemLines();
  if (last_lines_ < 0 || (lines & telnet::kMsCd) != (last_lines_ & telnet::kMsCd))
    log_.Line(lines & telnet::kMsCd ? "carrier on" : "carrier off");
  last_lines_ = lines;

  pending_ += line_.TakeToDte();
  pollfd p{master_, POLLIN, 0};
  if (!pending_.empty()) p.events |= POLLOUT;
  ::poll(&p, 1, static_cast<int>(seconds * 1000));
  if (p.revents & POLLIN) {
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      // Read before the bytes go to the line, so a speed set just before writing applies to them.
      WatchSettings();  // what the far end set before it sent
      line_.FromDte(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }
  if (!pending_.empty()) {
    const ssize_t n = ::write(master_, pending_.data(), pending_.size());
    // A failed or short write leaves the rest for the next step.
    if (n > 0) pending_.erase(0, static_cast<std::size_t>(n));
  }
  // Read again each step, so a change made without sending data is still logged.
  WatchSettings();
}

void PtyServer::Run(const std::function<bool()>& stop) {
  while (!stop()) Step(0.02);
}

}  // namespace cs::modemsim
