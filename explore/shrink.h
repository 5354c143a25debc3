#pragma once

#include <filesystem>

#include "explore/plan.h"

namespace cs::explore {

// Makes a failing plan smaller while it still breaks invariant `invariant`: drops events,
// dials and settings, replaces the caller's deviations by the right answer, moves his hang-up
// earlier and puts the files back as the BBS writes them. At most `max_runs` sessions.
Plan Shrink(const Plan& plan, int invariant, const std::filesystem::path& folder,
            int max_runs = 400);

}  // namespace cs::explore
