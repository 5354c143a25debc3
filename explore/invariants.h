#pragma once

#include <optional>
#include <string>

#include "explore/plan.h"
#include "explore/session.h"

namespace cs::explore {

// An invariant a session broke: its number (1 to 7), a short name and what was seen.
struct Violation {
  int number = 0;
  std::string name;
  std::string detail;
};

// Checks the invariants that one session's outcome must keep; the first broken one, if any.
std::optional<Violation> CheckSession(const Plan& plan, const Outcome& outcome);

}  // namespace cs::explore
