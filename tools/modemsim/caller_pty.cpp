#include "tools/modemsim/caller_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cs::modemsim {

namespace {
// What is kept for a terminal program that is not reading; older bytes are dropped.
constexpr std::size_t kPendingLimit = 64 * 1024;
}  // namespace

CallerPty::~CallerPty() {
  if (!link_.empty()) ::unlink(link_.c_str());
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool CallerPty::Open(const std::string& link, std::string* error) {
  char name[256] = {};
  termios raw{};
  cfmakeraw(&raw);
  cfsetispeed(&raw, B2400);
  cfsetospeed(&raw, B2400);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    *error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  device_ = name;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Not held open: with nobody on the device, what the caller's modem shows waits here until
  // the terminal program opens it, so the person sees the session from its start.
  ::close(slave_);
  slave_ = -1;
  ::unlink(link.c_str());
  if (::symlink(device_.c_str(), link.c_str()) != 0) {
    *error = "cannot make the link " + link + ": " + std::strerror(errno);
    return false;
  }
  link_ = link;
  return true;
}

bool CallerPty::Opened() const {
  pollfd p{master_, POLLOUT, 0};
  return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

std::string CallerPty::Read() {
  std::string out;
  if (!Opened()) return out;
  char buf[1024];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

void CallerPty::Write(const std::string& bytes) {
  pending_ += bytes;
  if (pending_.size() > kPendingLimit) pending_.erase(0, pending_.size() - kPendingLimit);
  if (!Opened()) return;
  while (!pending_.empty()) {
    const ssize_t n = ::write(master_, pending_.data(), pending_.size());
    if (n <= 0) break;
    pending_.erase(0, static_cast<std::size_t>(n));
  }
}

}  // namespace cs::modemsim
