#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "tools/modemsim/line_server.h"
#include "tools/modemsim/sim_line.h"

namespace cs::modemsim {

// Serves a SimLine on a pseudo-terminal instead of a socket, so that a program that opens
// serial devices (ser2net, or the door itself) can reach the simulated modem. A
// pseudo-terminal has no modem lines: DTR and the carrier cannot pass. The line's speed and
// format are what the far end sets on the device; they are read from its settings and logged
// in the network server's words ("baud 2400", "datasize 8", "parity none", "stopsize 1").
class PtyServer {
 public:
  PtyServer(SimLine& line, EventLog& log);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pseudo-terminal and makes `link` a symbolic link to its device (a link
  // already there is replaced). False with `error` set when it cannot.
  bool Open(const std::string& link, std::string* error);
  const std::string& Device() const { return device_; }
  // One round: waits up to `seconds` for the far end, moves data both ways, lets time run.
  void Step(double seconds);
  void Run(const std::function<bool()>& stop);

 private:
  void WatchSettings();
  double Now() const;

  SimLine& line_;
  EventLog& log_;
  double start_;
  int master_ = -1;
  int slave_ = -1;  // held open so the device stays usable between the far end's opens
  std::string device_;
  std::string link_;
  std::string pending_;  // for the far end, not yet taken by the device
  long baud_ = -1;
  int data_bits_ = -1, parity_ = -1, stop_bits_ = -1;
  int last_lines_ = -1;
};

// Writes every byte the door sends to `out` (flushed at once) on its way to the line.
class CaptureLine : public SimLine {
 public:
  CaptureLine(SimLine& inner, std::FILE* out) : inner_(inner), out_(out) {}
  void Advance(double now) override { inner_.Advance(now); }
  void Connected(double now) override { inner_.Connected(now); }
  void FromDte(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
    std::fflush(out_);
    inner_.FromDte(bytes);
  }
  std::string TakeToDte() override { return inner_.TakeToDte(); }
  void SetDtr(bool on) override { inner_.SetDtr(on); }
  void SetSpeed(std::uint32_t bps) override { inner_.SetSpeed(bps); }
  std::uint8_t ModemLines() override { return inner_.ModemLines(); }

 private:
  SimLine& inner_;
  std::FILE* out_;
};

}  // namespace cs::modemsim
