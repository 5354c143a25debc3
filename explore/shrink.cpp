/*
 * Searches for a smaller plan that still breaks the same invariant. Smaller lists every plan one
 * edit away from the current best, and Shrink runs each one in the folder. It keeps the first
 * candidate whose CheckSession reports that invariant's number, then starts a new pass from it.
 * The search ends when a whole pass finds no such plan or the run budget is spent. Candidates are
 * tried in Smaller's order, so removing events and dials is preferred to resetting single fields.
 */
#include "explore/shrink.h"

#include <functional>
#include <vector>

#include "explore/invariants.h"
#include "explore/session.h"

namespace cs::explore {

namespace {

// Every plan one step smaller than `p`.
std::vector<Plan> Smaller(const Plan& p) {
  std::vector<Plan> out;
  // Each candidate is a copy of p with one change applied, kept only if it differs from p, so a
  // change that leaves a field as it already was costs no run.
  auto with = [&](const std::function<void(Plan&)>& change) {
    Plan c = p;
    change(c);
    if (!(c == p)) out.push_back(std::move(c));
  };
  for (std::size_t i = 0; i < p.modem_events.size(); ++i)
    with([i](Plan& c) { c.modem_events.erase(c.modem_events.begin() + static_cast<long>(i)); });
  for (std::size_t i = 0; i < p.typing.size(); ++i)
    with([i](Plan& c) { c.typing.erase(c.typing.begin() + static_cast<long>(i)); });
  for (std::size_t i = 0; i < p.keys.size(); ++i)
    with([i](Plan& c) { c.keys.erase(c.keys.begin() + static_cast<long>(i)); });
  // Dials: half of them, then one at a time from the end.
  if (p.dials.size() > 1) with([](Plan& c) { c.dials.resize(c.dials.size() / 2); });
  // Counts down from the end: three dials give candidates with index 2, then 1, then 0 erased.
  for (std::size_t i = p.dials.size(); i-- > 0;)
    with([i](Plan& c) { c.dials.erase(c.dials.begin() + static_cast<long>(i)); });
  if (p.hang_up_at >= 0) {
    with([](Plan& c) { c.hang_up_at = -1; });
    // Halves the moment, truncated to tenths: 37.45 becomes 18.7.
    with([](Plan& c) { c.hang_up_at = static_cast<int>(c.hang_up_at / 2 * 10) / 10.0; });
    // Steps of 10 and then 1 second, never below 0, let the hang-up creep earlier over several
    // passes.
    with([](Plan& c) { c.hang_up_at = c.hang_up_at >= 10 ? c.hang_up_at - 10 : 0; });
    with([](Plan& c) { c.hang_up_at = c.hang_up_at >= 1 ? c.hang_up_at - 1 : 0; });
  }
  // The caller: trailing answers that are right anyway, then each deviation made right.
  if (!p.answers.empty()) with([](Plan& c) { c.answers.pop_back(); });
  for (std::size_t i = 0; i < p.answers.size(); ++i)
    if (p.answers[i] != 'R') with([i](Plan& c) { c.answers[i] = 'R'; });
  for (std::size_t i = 0; i < p.settings.size(); ++i)
    with([i](Plan& c) { c.settings.erase(c.settings.begin() + static_cast<long>(i)); });
  // A default Plan is the ordinary session, so its fields are the values each setting below falls
  // back to.
  const Plan usual;
  with([](Plan& c) { c.disk = "none"; });
  with([&](Plan& c) {
    c.day = usual.day;
    c.start = usual.start;
  });
  with([&](Plan& c) { c.baud = usual.baud; });
  with([&](Plan& c) { c.ansi = usual.ansi; });
  with([&](Plan& c) { c.security = usual.security; });
  with([&](Plan& c) { c.minutes = usual.minutes; });
  with([&](Plan& c) { c.drop_damage = usual.drop_damage; });
  with([&](Plan& c) { c.exit_length = usual.exit_length; });
  with([&](Plan& c) { c.screen_length = usual.screen_length; });
  with([&](Plan& c) { c.exit_damage = usual.exit_damage; });
  with([&](Plan& c) { c.data = usual.data; });
  with([&](Plan& c) { c.voice = usual.voice; });
  with([&](Plan& c) { c.password = usual.password; });
  with([&](Plan& c) {
    c.users = usual.users;
    c.dupes = usual.dupes;
  });
  with([](Plan& c) {
    c.phonenum = false;
    c.phonenum_lines.clear();
  });
  with([](Plan& c) {
    c.csphone = false;
    c.csphone_lines.clear();
  });
  with([&](Plan& c) { c.welcome = usual.welcome; });
  with([&](Plan& c) { c.log_exists = usual.log_exists; });
  return out;
}

}  // namespace

Plan Shrink(const Plan& plan, int invariant, const std::filesystem::path& folder, int max_runs) {
  Plan best = plan;
  int runs = 0;
  for (bool progress = true; progress && runs < max_runs;) {
    progress = false;
    for (const Plan& candidate : Smaller(best)) {
      // The count spans all passes; once it passes max_runs this pass stops, and the outer loop's
      // test ends the search.
      if (++runs > max_runs) break;
      const auto v = CheckSession(candidate, RunPlan(candidate, folder));
      // A candidate that breaks no invariant, or a different one, is passed over.
      if (v && v->number == invariant) {
        best = candidate;
        progress = true;
        break;
      }
    }
  }
  return best;
}

}  // namespace cs::explore
