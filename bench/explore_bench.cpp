// The explorer's speed: whole sessions on the simulated machine per minute of one core, on a
// fixed slice of seeds (invariants checked as in a real run).
//
//   bench_explore [sessions] [first-seed]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "explore/invariants.h"
#include "explore/plan.h"
#include "explore/session.h"

int main(int argc, char** argv) {
  const std::uint64_t sessions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000;
  const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  // The session's folder in memory where the system has one, as cs_explore does.
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  std::string tmpl = (base / "cs-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const std::filesystem::path dir = tmpl;

  long failed = 0;
  double simulated = 0;
  const auto began = std::chrono::steady_clock::now();
  for (std::uint64_t seed = first; seed < first + sessions; ++seed) {
    const auto plan = cs::explore::GeneratePlan(seed);
    const auto outcome = cs::explore::RunPlan(plan, dir);
    simulated += outcome.seconds;
    if (cs::explore::CheckSession(plan, outcome)) ++failed;
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::printf("%llu sessions in %.2f s: %.0f sessions/minute (%.1f simulated hours; %ld failed)\n",
              static_cast<unsigned long long>(sessions), secs,
              static_cast<double>(sessions) * 60 / secs, simulated / 3600, failed);
  return 0;
}
