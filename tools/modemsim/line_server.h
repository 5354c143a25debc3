#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/modemsim/sim_line.h"
#include "tools/modemsim/telnet_com_port.h"

namespace cs::modemsim {

// Ways a server can misbehave, for the tests of the door against bad network ports.
struct Faults {
  bool refuse = false;      // refuse the Com Port option
  bool silent = false;      // agree to it but never report the modem state
  bool mute_dtr = false;    // take every setting but never answer a DTR request
  bool malformed = false;   // send malformed subnegotiations once the option is agreed
  bool broken = false;      // answers that break the client's bookkeeping (a bad speed
                            // answer, a subnegotiation never closed)
  double stall_after = -1;  // stop reading and answering this long after a connection opens
  double close_after = -1;  // close the connection this long after it opens
  // Hostile peers, each set off once the door has sent the text (the same connection):
  std::string flood_when = {};  // stop reading and send telnet negotiations without end
  std::string burst_when = {};  // send a burst of data far larger than a port buffers, then drop
                                // the carrier
  std::string reset_when = {};  // reset the connection (no orderly close)
  bool noise = false;           // line noise: a few random data bytes every step, all along
};

// One line per event ("baud 2400", "dtr off", "carrier off", ...), written and flushed at
// once so a test can read it while the server runs. Also kept in memory.
class EventLog {
 public:
  explicit EventLog(std::FILE* out = nullptr) : out_(out) {}
  void Line(const std::string& text);
  std::vector<std::string> Lines() const;
  bool Contains(const std::string& text) const;

 private:
  std::FILE* out_;
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

// Serves a SimLine over RFC 2217 on 127.0.0.1, one client at a time; the line and its state
// outlive a connection (a door that reopens the port finds the call as it was).
class LineServer {
 public:
  LineServer(SimLine& line, EventLog& log, Faults faults = {});
  ~LineServer();
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port). False with `error` set when it cannot.
  bool Listen(int port, std::string* error);
  int Port() const { return port_; }
  // One round: waits up to `seconds` for the network, serves it and lets the line's time run.
  void Step(double seconds);
  // Serves until `stop` says so.
  void Run(const std::function<bool()>& stop);
  // Seconds since the server started.
  double Now() const;
  bool ClientConnected() const { return client_fd_ >= 0; }
  int ConnectionsEnded() const { return ended_; }

 private:
  class PortDevice;
  void Accept();
  void ReadClient();
  void WriteClient();
  void Drop(const std::string& why);
  // A client is connected and not stalled: the server reads from it and answers it.
  bool Serving() const { return client_fd_ >= 0 && !stalled_; }
  // The steps of Step, in order. The line's time runs to `now`; its modem lines (the carrier
  // cut off by a fault) are logged when the carrier changes, and returned.
  std::uint8_t FollowLine(double now);
  // The faults set off by the time a connection has been open: a close, a stall.
  void TimedFaults(double now);
  // What the line has for the door, unless the client suspended the data.
  void PassLineData();
  // The malformed or broken subnegotiations, once the Com Port option is agreed.
  void SendBadAnswers(std::uint8_t lines);
  // The hostile peers' moves, once per step.
  void Misbehave();
  // Waits up to `seconds` for the network: a new connection, the client's bytes, room to
  // send to it.
  void AwaitNetwork(double seconds);
  void ServeClient(short revents);

  SimLine& line_;
  EventLog& log_;
  Faults faults_;
  double start_;
  int listen_fd_ = -1;
  int port_ = 0;
  int client_fd_ = -1;
  double connected_at_ = 0;
  bool stalled_ = false;
  bool malformed_sent_ = false;
  bool flooding_ = false;     // reading stopped, negotiations going out without end
  bool carrier_cut_ = false;  // the carrier is reported off whatever the line says
  bool burst_sent_ = false;
  unsigned noise_seed_ = 1;
  int ended_ = 0;
  int last_lines_ = -1;
  std::string pending_;
  std::unique_ptr<PortDevice> port_device_;
  std::unique_ptr<TelnetComPortServer> telnet_;
};

}  // namespace cs::modemsim
