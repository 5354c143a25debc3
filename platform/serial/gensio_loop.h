#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/posix/poller.h"

struct gensio_os_funcs;
struct gensio_iod;

namespace cs::serial {

// gensio's event loop as the real machine's poller: serial ports opened through gensio are
// served by it, and the keyboard's descriptor is watched by it too, so one wait covers both.
// gensio's own log messages are kept (the last few) so that a failure can say what happened.
class GensioLoop : public posix::Poller {
 public:
  GensioLoop();
  ~GensioLoop() override;
  GensioLoop(const GensioLoop&) = delete;
  GensioLoop& operator=(const GensioLoop&) = delete;

  // False when gensio could not set up its event handling (StartError says why).
  bool Ready() const { return os_ != nullptr; }
  const std::string& StartError() const { return start_error_; }
  gensio_os_funcs* Os() const { return os_; }

  void WatchReadable(int fd, std::function<void()> on_ready) override;
  void Unwatch(int fd) override;
  bool Wait(double seconds) override;

  // Serves whatever is ready now without waiting.
  void ServeReady();
  // gensio callbacks call this when they brought something (data, a modem state, room to
  // write), so that Wait() returns to the poller's caller.
  void MarkServed() { served_ = true; }

  // gensio's recent log messages, oldest first, and forgetting them.
  std::string RecentLog() const;
  void ClearLog() { log_.clear(); }
  void AddLog(std::string line);

  struct Watch;  // one watched descriptor (inside the loop's callbacks)

 private:
  gensio_os_funcs* os_ = nullptr;
  std::string start_error_;
  std::map<int, Watch*> watches_;
  std::deque<std::string> log_;
  bool served_ = false;
};

}  // namespace cs::serial
