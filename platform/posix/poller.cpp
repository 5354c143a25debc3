/*
 * Implements FdPoller's wait over poll(2) and a monotonic time source. Wait runs the before-wait
 * hooks, polls every watched descriptor in one call, then runs the callbacks of those that
 * reported input.
 */
#include "platform/posix/poller.h"

#include <poll.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace cs::posix {

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void FdPoller::WatchReadable(int fd, std::function<void()> on_ready) {
  // Unwatching first keeps at most one callback per descriptor.
  Unwatch(fd);
  watches_.push_back({fd, std::move(on_ready)});
}

void FdPoller::Unwatch(int fd) {
  std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
}

bool FdPoller::Wait(double seconds) {
  RunBeforeWait();
  std::vector<pollfd> fds;
  fds.reserve(watches_.size());
  for (const Watch& w : watches_) fds.push_back({w.fd, POLLIN, 0});
  // Rounds up, so 0.0549 s waits 55 ms; zero or less polls without waiting.
  const int ms = seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000));
  const int n = poll(fds.data(), fds.size(), ms);
  if (n <= 0) return false;  // time-out, or a signal (a terminal resize) woke us
  bool served = false;
  // Callbacks may unwatch; copy the ready ones first.
  std::vector<std::function<void()>> ready;
  // fds was built from watches_ in order, so index i names the same watch in both.
  for (std::size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents != 0) ready.push_back(watches_[i].on_ready);
  for (auto& cb : ready) {
    cb();
    served = true;
  }
  return served;
}

}  // namespace cs::posix
