#include "platform/posix/posix_clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace cs::posix {

void SleepSeconds(double seconds) {
  if (seconds <= 0) return;
  timespec req{};
  req.tv_sec = static_cast<time_t>(seconds);
  req.tv_nsec = static_cast<long>((seconds - static_cast<double>(req.tv_sec)) * 1e9);
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

double PosixClock::TimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(ts.tv_nsec) / 1e9;
}

Date PosixClock::Today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void PosixClock::WaitSeconds(double seconds) {
  // Wait in slices of at most a tick so the screen keeps being presented; the poller returns
  // early when input arrives, which is taken in and the wait goes on.
  const double deadline = MonotonicSeconds() + seconds;
  for (;;) {
    if (idle) idle();
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) return;
    const double slice = std::min(left, 1.0 / kTicksPerSecond);
    if (poller)
      poller->Wait(slice);
    else
      SleepSeconds(slice);
  }
}

void PosixClock::WaitNextTick() {
  const double t = TimeOfDay() * kTicksPerSecond;
  const double next = (std::floor(t) + 1) / kTicksPerSecond;
  WaitSeconds(next - TimeOfDay());
}

}  // namespace cs::posix
