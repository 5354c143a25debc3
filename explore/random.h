#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cs::explore {

// SplitMix64: a tiny generator whose output is the same on every compiler and standard
// library (the standard distributions are not), so a seed names the same session everywhere.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t state) : state_(state) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (n > 0); the small bias of the modulo does not matter here.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  // A time in tenths of a second between lo and hi seconds.
  double Seconds(double lo, double hi) {
    const int tenths = Between(static_cast<int>(lo * 10), static_cast<int>(hi * 10));
    return tenths / 10.0;
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  std::uint64_t state_;
};

// The concerns of a session; each draws from its own stream, so that a change to how one is
// generated leaves the others' choices for the same seed as they were.
enum class Concern : std::uint64_t {
  Swarm = 1,
  Caller,
  Modem,
  Files,
  Sysop,
  Disk,
  Settings,
  Clock
};

inline SplitMix64 StreamFor(std::uint64_t seed, Concern concern) {
  SplitMix64 mix(seed * 0x100000001B3ull + static_cast<std::uint64_t>(concern));
  return SplitMix64(mix.Next());
}

}  // namespace cs::explore
