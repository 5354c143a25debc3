#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "explore/plan.h"

namespace cs::explore {

// What one session left behind, for the invariants.
struct Outcome {
  bool ended = false;   // the door went through its end and returned
  std::string stopped;  // why not (simulated time ran past the bound, an escaped exception)
  double seconds = 0;   // simulated seconds from the start to the end
  double bound = 0;     // the longest the session may last
  std::string log_before, log_after;
  bool exit_before_present = false, exit_after_present = false;
  std::string exit_before, exit_after;
  std::vector<std::string> leftovers;  // files in the folder that no one wrote on purpose
  std::string caller_text;             // what the caller's terminal received, sequences removed
  std::vector<std::string> commands;   // every command line the modem executed
  std::vector<std::string> dials;      // the text after "D" of every dial command
  // Bytes the door sent after it had seen the carrier lost and before a carrier was back; one
  // entry per loss.
  std::vector<std::string> after_loss;
  bool crashed = false;       // the machine "stopped" between temporary and rename
  std::string exit_at_crash;  // EXITINFO.BBS as the stop left it
  bool saved = false;         // a save of EXITINFO.BBS reached its rename unhindered
  std::uint64_t digest = 0;   // of everything above, for the same-seed check
};

// Runs the plan's session on the simulated machine in `folder` (emptied first). With `trace`,
// what happens is told on standard error as it happens.
Outcome RunPlan(const Plan& plan, const std::filesystem::path& folder, bool trace = false);

}  // namespace cs::explore
