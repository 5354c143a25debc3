#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace cs::posix {

// The real machine's single place of waiting. The keyboard's terminal and the serial line
// register their descriptors here; a poll that finds no input waits in Wait() until one of
// them has something or the time is up, so a door waiting at a prompt sleeps instead of
// spinning.
class Poller {
 public:
  virtual ~Poller() = default;

  // Calls `on_ready` whenever `fd` has something to read, from inside Wait(). The callback
  // must take what is waiting (or stop watching), or the next Wait() returns at once.
  virtual void WatchReadable(int fd, std::function<void()> on_ready) = 0;
  virtual void Unwatch(int fd) = 0;

  // Waits until a watched source was served or `seconds` passed. Returns true when something
  // was served. Runs the before-wait hooks first.
  virtual bool Wait(double seconds) = 0;

  // Work to do before every wait (the serial port pushes out what it has buffered). Returns
  // a token for RemoveBeforeWait.
  int AddBeforeWait(std::function<void()> hook) {
    before_wait_.push_back({++last_token_, std::move(hook)});
    return last_token_;
  }
  void RemoveBeforeWait(int token) {
    std::erase_if(before_wait_, [token](const auto& h) { return h.first == token; });
  }

 protected:
  void RunBeforeWait() {
    for (auto& hook : before_wait_) hook.second();
  }

 private:
  std::vector<std::pair<int, std::function<void()>>> before_wait_;
  int last_token_ = 0;
};

// A Poller over poll(2), for programs without a serial line (the editor) and for the
// console when nobody hands it another poller.
class FdPoller : public Poller {
 public:
  void WatchReadable(int fd, std::function<void()> on_ready) override;
  void Unwatch(int fd) override;
  bool Wait(double seconds) override;

 private:
  struct Watch {
    int fd;
    std::function<void()> on_ready;
  };
  std::vector<Watch> watches_;
};

// Monotonic seconds (for deadlines of real waits).
double MonotonicSeconds();

}  // namespace cs::posix
