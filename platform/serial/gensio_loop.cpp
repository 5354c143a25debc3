/*
 * Runs gensio's event loop as the poller: each watched descriptor gets a heap Watch whose read
 * handler marks the loop served and then calls its callback, and Wait serves gensio until
 * something was served, the deadline passes or a signal interrupts. gensio's log lines go into a
 * list that keeps only the last eight. Unwatch turns reading off and clears the handlers, then
 * serves the loop until gensio confirms the clearing, before it releases the descriptor and frees
 * the Watch. When gensio failed to start, watches are ignored and Wait falls back to a plain
 * FdPoller.
 */
#include "platform/serial/gensio_loop.h"

#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>

namespace cs::serial {

struct GensioLoop::Watch {
  GensioLoop* loop;
  gensio_iod* iod;
  std::function<void()> on_ready;
  // Set by OnCleared; Unwatch waits for it before freeing the Watch that gensio's callbacks point
  // at.
  bool cleared = false;
};

namespace {

void LogToLoop(gensio_os_funcs* o, gensio_log_levels level, const char* fmt, va_list args) {
  auto* loop = static_cast<GensioLoop*>(gensio_os_funcs_get_data(o));
  if (!loop) return;
  char buf[512];
  // Messages longer than 511 characters are cut short.
  std::vsnprintf(buf, sizeof buf, fmt, args);
  loop->AddLog(std::string(gensio_log_level_to_str(level)) + ": " + buf);
}

void OnReadable(gensio_iod*, void* cb_data) {
  auto* w = static_cast<GensioLoop::Watch*>(cb_data);
  // Marked before the callback so that Wait reports the wakeup even if the callback does nothing
  // visible.
  w->loop->MarkServed();
  w->on_ready();
}

void OnCleared(gensio_iod*, void* cb_data) {
  static_cast<GensioLoop::Watch*>(cb_data)->cleared = true;
}

}  // namespace

GensioLoop::GensioLoop() {
  // A network port whose far end went away must not kill the door when it writes.
  std::signal(SIGPIPE, SIG_IGN);
  const int rv = gensio_default_os_hnd(0, &os_);
  if (rv) {
    start_error_ = std::string("gensio could not start: ") + gensio_err_to_str(rv);
    os_ = nullptr;
    return;
  }
  gensio_os_funcs_set_data(os_, this);
  gensio_os_funcs_set_vlog(os_, LogToLoop);
}

GensioLoop::~GensioLoop() {
  while (!watches_.empty()) Unwatch(watches_.begin()->first);
  if (os_) gensio_os_funcs_free(os_);
}

void GensioLoop::AddLog(std::string line) {
  log_.push_back(std::move(line));
  while (log_.size() > 8) log_.pop_front();
}

std::string GensioLoop::RecentLog() const {
  std::string out;
  for (const auto& l : log_) {
    if (!out.empty()) out += "; ";
    out += l;
  }
  return out;
}

void GensioLoop::WatchReadable(int fd, std::function<void()> on_ready) {
  if (!os_) return;
  // Watching a descriptor again replaces its earlier watch, so there is only one Watch per
  // descriptor.
  Unwatch(fd);
  auto* w = new Watch{this, nullptr, std::move(on_ready)};
  if (os_->add_iod(os_, GENSIO_IOD_DEV, fd, &w->iod) != 0) {
    delete w;
    return;
  }
  if (os_->set_fd_handlers(w->iod, w, OnReadable, nullptr, nullptr, OnCleared) != 0) {
    os_->release_iod(w->iod);
    delete w;
    return;
  }
  os_->set_read_handler(w->iod, true);
  watches_[fd] = w;
}

void GensioLoop::Unwatch(int fd) {
  auto it = watches_.find(fd);
  if (it == watches_.end()) return;
  Watch* w = it->second;
  watches_.erase(it);
  os_->set_read_handler(w->iod, false);
  os_->clear_fd_handlers(w->iod);
  // The clearing completes inside the loop; serve it (briefly) before letting go.
  for (int i = 0; i < 100 && !w->cleared; ++i) {
    gensio_time t{0, 1000000};
    gensio_os_funcs_service(os_, &t);
  }
  os_->release_iod(w->iod);
  delete w;
}

void GensioLoop::ServeReady() {
  if (!os_) return;
  // Stops at the first round that reports nothing more to serve, and after 64 rounds in any case.
  for (int i = 0; i < 64; ++i) {
    gensio_time t{0, 0};
    if (gensio_os_funcs_service(os_, &t) != 0) break;
  }
}

bool GensioLoop::Wait(double seconds) {
  RunBeforeWait();
  if (!os_) {
    posix::FdPoller fallback;
    return fallback.Wait(seconds);
  }
  served_ = false;
  const double deadline = posix::MonotonicSeconds() + (seconds > 0 ? seconds : 0);
  for (;;) {
    double left = deadline - posix::MonotonicSeconds();
    if (left < 0) left = 0;
    // The remaining time is split into seconds and nanoseconds; for example, 1.25 s becomes {1,
    // 250000000}.
    gensio_time t{
        static_cast<int64_t>(left),
        static_cast<int32_t>((left - static_cast<double>(static_cast<int64_t>(left))) * 1e9)};
    const int rv = gensio_os_funcs_service(os_, &t);
    // Checked before rv, so a wakeup served in the same call counts even when gensio reports a
    // timeout.
    if (served_) return true;
    // A signal (a terminal resize) ends the wait so that the console can look at it.
    if (rv == GE_TIMEDOUT || rv == GE_INTERRUPTED || left <= 0) return false;
  }
}

}  // namespace cs::serial
