#pragma once

// The door on the one test rig: a Door working in the rig's folder, with what the test asks
// for around it (an empty cs.log, the port open, a caller straight on the port or behind the
// simulated modem).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/base/door.h"
#include "platform/files.h"
#include "platform/sim/sim_caller.h"
#include "platform/sim/sim_modem.h"
#include "tests/support/bbs_folder.h"
#include "tests/support/log_lines.h"
#include "tests/support/sim_rig.h"

namespace cs::testing {

// What stands behind the door's serial port.
enum class Line {
  kNone,    // nothing: the test reads what was sent and delivers what arrives itself
  kDirect,  // the caller's terminal wired straight to the port (no modem)
  kModem,   // the simulated Hayes modem, on line, with the caller's terminal behind it
};

struct DoorOptions : SimOptions {
  bool log = false;                  // an empty cs.log in the folder
  std::optional<PortSettings> port;  // opened
  bool carrier_watch = true;         // on the opened port, as start-up leaves it
  Line line = Line::kNone;
  // Line::kModem: the modem already on line with this result ("CONNECT 2400"); empty: idle.
  std::string online;
};

class DoorRig : public SimRig {
 public:
  explicit DoorRig(const DoorOptions& options, StandIns stand_ins = {})
      : SimRig(options, stand_ins), door(machine, dir) {
    if (options.log) folder.Write("cs.log", "");
    if (options.line == Line::kDirect) {
      direct_ = std::make_unique<sim::DirectLine>(sim.serial, caller);
    } else if (options.line == Line::kModem) {
      modem_ = std::make_unique<sim::SimModem>(sim.clock, sim.serial);
      modem_->ConnectPeer([this](std::string_view bytes) {
        caller.Receive(bytes);
        if (on_received) on_received();
      });
      caller.to_line = [this](std::string_view bytes) { modem_->FromPeer(bytes); };
      caller.hang_up = [this] { modem_->PeerHangsUp(); };
      if (!options.online.empty()) modem_->BeginOnline(options.online);
    }
    if (options.port) {
      sim.serial.Open(*options.port);
      if (options.carrier_watch) sim.serial.SetCarrierWatch(CarrierWatchMode::GiveUp);
    }
  }
  explicit DoorRig(Date date = {1990, 12, 10}, double time_of_day = 12 * 3600.0)
      : DoorRig(Options(date, time_of_day)) {}

  // Lays out CS.CFG (defaults, with the drop file in the folder), DORINFO1.DEF, EXITINFO.BBS.
  void LayOut(Settings s = BoardSettings(), const std::string& dorinfo = DorinfoBytes()) {
    folder.Write("CS.CFG", CfgBytes(s));
    folder.Write("DORINFO1.DEF", dorinfo);
    folder.Write("EXITINFO.BBS", ExitInfoBytes());
  }

  std::string Log() const { return ReadWholeFile(dir / "cs.log").value_or(""); }
  std::vector<std::string> LogLines() const { return testing::LogLines(Log()); }
  std::vector<std::string> Events() const { return LogEvents(Log()); }

  // The simulated modem (Line::kModem) and the straight line (Line::kDirect).
  sim::SimModem& Modem() { return *modem_; }
  sim::DirectLine& Direct() { return *direct_; }

  Door door;
  // The caller's terminal, on the line the options chose.
  sim::SimCaller caller{sim.clock};
  // Runs after each piece of text the modem hands the caller.
  std::function<void()> on_received;

 private:
  static DoorOptions Options(Date date, double time_of_day) {
    DoorOptions o;
    o.date = date;
    o.time_of_day = time_of_day;
    return o;
  }
  std::unique_ptr<sim::DirectLine> direct_;
  std::unique_ptr<sim::SimModem> modem_;
};

}  // namespace cs::testing
