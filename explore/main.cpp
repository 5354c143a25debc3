// cs_explore: whole sessions of the door on the simulated machine, from seeds, with the
// invariants every session must keep.
//
//   cs_explore --seeds N [--first S] [--keep DIR] [--no-shrink]
//   cs_explore --replay SEED [--trace]     one seed again, telling what happens
//   cs_explore --plan FILE [--trace]       a kept plan (exit status 1 when it breaks one)
//   cs_explore --print SEED                the plan a seed stands for

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "explore/invariants.h"
#include "explore/plan.h"
#include "explore/session.h"
#include "explore/shrink.h"

namespace fs = std::filesystem;
using namespace cs::explore;

namespace {

fs::path MakeFolder() {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string tmpl = (base / "cs-explore-XXXXXX").string();
  if (!::mkdtemp(tmpl.data()))
    return fs::temp_directory_path() / ("cs-explore-" + std::to_string(::getpid()));
  return tmpl;
}

void Report(const Plan& plan, const Violation& v, const char* how) {
  std::printf("seed %llu: invariant %d (%s) broken: %s\n  replay: cs_explore %s\n",
              static_cast<unsigned long long>(plan.seed), v.number, v.name.c_str(),
              v.detail.c_str(), how);
}

int RunOne(const Plan& plan, const fs::path& dir, bool trace, const std::string& how) {
  const Outcome o = RunPlan(plan, dir, trace);
  auto v = CheckSession(plan, o);
  if (!v) {
    const Outcome again = RunPlan(plan, dir);
    if (again.digest != o.digest) v = Violation{7, "same seed, same bytes", "two runs differ"};
  }
  if (v) {
    Report(plan, *v, how.c_str());
    return 1;
  }
  std::printf("seed %llu: every invariant held (%.0f simulated seconds)\n",
              static_cast<unsigned long long>(plan.seed), o.seconds);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: cs_explore --seeds N [--first S] [--keep DIR] [--no-shrink]\n"
               "       cs_explore --replay SEED [--trace]\n"
               "       cs_explore --plan FILE [--trace]\n"
               "       cs_explore --print SEED\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seeds = 0, first = 1, replay = 0;
  bool have_seeds = false, have_replay = false, trace = false, shrink = true, print = false;
  std::string plan_file, keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seeds") {
      seeds = std::strtoull(value().c_str(), nullptr, 10);
      have_seeds = true;
    } else if (a == "--first") {
      first = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--replay" || a == "--print") {
      replay = std::strtoull(value().c_str(), nullptr, 10);
      have_replay = true;
      print = a == "--print";
    } else if (a == "--plan") {
      plan_file = value();
    } else if (a == "--trace") {
      trace = true;
    } else if (a == "--keep") {
      keep = value();
    } else if (a == "--no-shrink") {
      shrink = false;
    } else {
      return Usage();
    }
  }
  const fs::path dir = MakeFolder();
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{dir};

  if (print) {
    std::fputs(PrintPlan(GeneratePlan(replay)).c_str(), stdout);
    return 0;
  }
  if (have_replay)
    return RunOne(GeneratePlan(replay), dir, trace,
                  "--replay " + std::to_string(replay) + " --trace");
  if (!plan_file.empty()) {
    std::ifstream in(plan_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto plan = ReadPlan(text.str(), error);
    if (!in || !plan) {
      std::fprintf(stderr, "cs_explore: %s: %s\n", plan_file.c_str(),
                   in ? error.c_str() : "cannot be read");
      return 2;
    }
    return RunOne(*plan, dir, trace, "--plan " + plan_file + " --trace");
  }
  if (!have_seeds) return Usage();

  // Sessions and failures per family of behaviour, for the closing table.
  std::map<std::string, std::pair<long, long>> families;
  std::map<int, long> by_invariant;
  long failures = 0;
  const auto began = std::chrono::steady_clock::now();
  for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
    const Plan plan = GeneratePlan(seed);
    const Outcome o = RunPlan(plan, dir);
    auto v = CheckSession(plan, o);
    // The same seed, the same bytes: one seed in 64 runs twice, and its plan must read back
    // from its text as it was (or a kept plan would replay another session).
    if (!v && seed % 64 == 0) {
      std::string error;
      const auto back = ReadPlan(PrintPlan(plan), error);
      if (RunPlan(plan, dir).digest != o.digest)
        v = Violation{7, "same seed, same bytes", "two runs of the seed differ"};
      else if (!back || !(*back == plan))
        v = Violation{7, "same seed, same bytes", "the plan does not read back from its text"};
    }
    for (const auto& f : plan.families) {
      ++families[f].first;
      if (v) ++families[f].second;
    }
    if (plan.families.empty()) {
      ++families["usual"].first;
      if (v) ++families["usual"].second;
    }
    if (!v) continue;
    ++failures;
    Report(plan, *v, ("--replay " + std::to_string(seed) + " --trace").c_str());
    // The first failure of each invariant is shrunk and shown (and kept, with --keep).
    if (shrink && by_invariant[v->number]++ == 0) {
      const Plan small = Shrink(plan, v->number, dir);
      const std::string text = "# invariant " + std::to_string(v->number) + " (" + v->name +
                               "): " + v->detail + "\n" + PrintPlan(small);
      std::printf("  shrunk plan:\n%s", text.c_str());
      if (!keep.empty()) {
        std::ofstream(fs::path(keep) / ("seed-" + std::to_string(seed) + ".plan")) << text;
      }
    }
    std::fflush(stdout);
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("family      sessions  failed\n");
  for (const auto& [name, counts] : families)
    std::printf("%-10s %9ld %7ld\n", name.c_str(), counts.first, counts.second);
  std::printf("%llu sessions (seeds %llu..%llu) in %.1f s: %.0f sessions/minute; %ld failed\n",
              static_cast<unsigned long long>(seeds), static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(first + seeds - 1), secs,
              secs > 0 ? static_cast<double>(seeds) * 60 / secs : 0.0, failures);
  return failures == 0 ? 0 : 1;
}
