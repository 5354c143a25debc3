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
#include <optional>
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

// What the command line asks for.
struct Options {
  std::uint64_t seeds = 0, first = 1, replay = 0;
  bool have_seeds = false, have_replay = false, trace = false, shrink = true, print = false;
  std::string plan_file, keep;
};

// The command line's options; nullopt on an argument it does not know.
std::optional<Options> ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--seeds") {
      o.seeds = std::strtoull(value().c_str(), nullptr, 10);
      o.have_seeds = true;
    } else if (a == "--first") {
      o.first = std::strtoull(value().c_str(), nullptr, 10);
    } else if (a == "--replay" || a == "--print") {
      o.replay = std::strtoull(value().c_str(), nullptr, 10);
      o.have_replay = true;
      o.print = a == "--print";
    } else if (a == "--plan") {
      o.plan_file = value();
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--keep") {
      o.keep = value();
    } else if (a == "--no-shrink") {
      o.shrink = false;
    } else {
      return std::nullopt;
    }
  }
  return o;
}

// --plan: a kept plan, read from its file and run.
int ReplayPlanFile(const std::string& plan_file, const fs::path& dir, bool trace) {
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

// One seed's session checked by the invariants. The same seed, the same bytes: one seed in
// 64 runs twice, and its plan must read back from its text as it was (or a kept plan would
// replay another session).
std::optional<Violation> CheckSeed(const Plan& plan, const fs::path& dir) {
  const Outcome o = RunPlan(plan, dir);
  auto v = CheckSession(plan, o);
  if (v || plan.seed % 64 != 0) return v;
  std::string error;
  const auto back = ReadPlan(PrintPlan(plan), error);
  if (RunPlan(plan, dir).digest != o.digest)
    return Violation{7, "same seed, same bytes", "two runs of the seed differ"};
  if (!back || !(*back == plan))
    return Violation{7, "same seed, same bytes", "the plan does not read back from its text"};
  return std::nullopt;
}

// Sessions and failures per family of behaviour, for the closing table, and the failures
// per invariant.
struct Tally {
  std::map<std::string, std::pair<long, long>> families;
  std::map<int, long> by_invariant;
  long failures = 0;

  void Count(const Plan& plan, bool failed) {
    for (const auto& f : plan.families) {
      ++families[f].first;
      if (failed) ++families[f].second;
    }
    if (plan.families.empty()) {
      ++families["usual"].first;
      if (failed) ++families["usual"].second;
    }
  }
};

// The first failure of each invariant is shrunk and shown (and kept, with --keep).
void ShrinkFirst(const Plan& plan, const Violation& v, const Options& options,
                 const fs::path& dir) {
  const Plan small = Shrink(plan, v.number, dir);
  const std::string text = "# invariant " + std::to_string(v.number) + " (" + v.name +
                           "): " + v.detail + "\n" + PrintPlan(small);
  std::printf("  shrunk plan:\n%s", text.c_str());
  if (!options.keep.empty()) {
    std::ofstream(fs::path(options.keep) / ("seed-" + std::to_string(plan.seed) + ".plan")) << text;
  }
}

void PrintSummary(const Tally& tally, const Options& options, double secs) {
  std::printf("family      sessions  failed\n");
  for (const auto& [name, counts] : tally.families)
    std::printf("%-10s %9ld %7ld\n", name.c_str(), counts.first, counts.second);
  std::printf("%llu sessions (seeds %llu..%llu) in %.1f s: %.0f sessions/minute; %ld failed\n",
              static_cast<unsigned long long>(options.seeds),
              static_cast<unsigned long long>(options.first),
              static_cast<unsigned long long>(options.first + options.seeds - 1), secs,
              secs > 0 ? static_cast<double>(options.seeds) * 60 / secs : 0.0, tally.failures);
}

// --seeds: a slice of seeds, each failure reported, and the closing table.
int ExploreSeeds(const Options& options, const fs::path& dir) {
  Tally tally;
  const auto began = std::chrono::steady_clock::now();
  for (std::uint64_t seed = options.first; seed < options.first + options.seeds; ++seed) {
    const Plan plan = GeneratePlan(seed);
    const auto v = CheckSeed(plan, dir);
    tally.Count(plan, v.has_value());
    if (!v) continue;
    ++tally.failures;
    Report(plan, *v, ("--replay " + std::to_string(seed) + " --trace").c_str());
    if (options.shrink && tally.by_invariant[v->number]++ == 0) ShrinkFirst(plan, *v, options, dir);
    std::fflush(stdout);
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  PrintSummary(tally, options, secs);
  return tally.failures == 0 ? 0 : 1;
}

int RunMode(const Options& options, const fs::path& dir) {
  if (options.print) {
    std::fputs(PrintPlan(GeneratePlan(options.replay)).c_str(), stdout);
    return 0;
  }
  if (options.have_replay)
    return RunOne(GeneratePlan(options.replay), dir, options.trace,
                  "--replay " + std::to_string(options.replay) + " --trace");
  if (!options.plan_file.empty()) return ReplayPlanFile(options.plan_file, dir, options.trace);
  if (!options.have_seeds) return Usage();
  return ExploreSeeds(options, dir);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = ReadOptions(argc, argv);
  if (!options) return Usage();
  const fs::path dir = MakeFolder();
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{dir};
  return RunMode(*options, dir);
}
