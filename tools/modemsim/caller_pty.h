#pragma once

#include <string>

namespace cs::modemsim {

// The caller's terminal as a pseudo-terminal that a person's own terminal program (picocom,
// minicom, tio) opens: what the caller's modem shows is written to it, what the person types
// is read from it. The device is reached through a symbolic link. What is shown while no
// program has the device open waits for the next one that opens it.
class CallerPty {
 public:
  CallerPty() = default;
  ~CallerPty();
  CallerPty(const CallerPty&) = delete;
  CallerPty& operator=(const CallerPty&) = delete;

  // Makes the pseudo-terminal and `link` a symbolic link to it (one already there is
  // replaced). False with `error` set when it cannot.
  bool Open(const std::string& link, std::string* error);
  const std::string& Device() const { return device_; }
  // What the person typed since the last call (never blocks).
  std::string Read();
  // Queues bytes for the person's screen and writes what the device takes now.
  void Write(const std::string& bytes);

 private:
  int master_ = -1;
  // A terminal program has the device open now.
  bool Opened() const;

  int slave_ = -1;
  std::string device_;
  std::string link_;
  std::string pending_;
};

}  // namespace cs::modemsim
