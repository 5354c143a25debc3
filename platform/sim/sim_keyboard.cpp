/*
 * Implements the scripted keyboard as a deque of keys kept sorted by the time each becomes due.
 */
#include "platform/sim/sim_keyboard.h"

#include <algorithm>

namespace cs::sim {

void SimKeyboard::Press(Key key, double at) {
  if (at < 0) at = clock_.Now();
  // Inserts after every key due at the same time, so keys typed together keep their order.
  auto pos = std::upper_bound(keys_.begin(), keys_.end(), at,
                              [](double t, const Timed& k) { return t < k.at; });
  keys_.insert(pos, Timed{at, key});
}

void SimKeyboard::Type(std::string_view text, double at) {
  for (char c : text) Press(Key{static_cast<unsigned char>(c), 0}, at);
}

std::optional<Key> SimKeyboard::PeekKey() {
  if (!keys_.empty() && keys_.front().at <= clock_.Now()) return keys_.front().key;
  return std::nullopt;
}

std::optional<Key> SimKeyboard::ReadKey() {
  if (!keys_.empty() && keys_.front().at <= clock_.Now()) {
    Key k = keys_.front().key;
    keys_.pop_front();
    return k;
  }
  clock_.IdlePoll();
  return std::nullopt;
}

}  // namespace cs::sim
