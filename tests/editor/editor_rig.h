#pragma once

// The editor on the simulated machine: a keyboard that plays a script of keys and checks, and
// hangs up when the script runs out (so a run that waits for more keys ends instead of
// spinning), and helpers that read the screen back.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/editor.h"
#include "tests/support/screen_text.h"
#include "tests/support/settings_bytes.h"
#include "tests/support/sim_rig.h"

namespace cs::editor::testing {

using cs::testing::CfgBytes;
using cs::testing::Chars;
using cs::testing::TempFolder;

inline Key Ctrl(char letter) { return Key{letter - '@', 0}; }
inline Key Char(char c) { return Key{static_cast<unsigned char>(c), 0}; }

// The sysop's keyboard as a script: keys in order, each taken when the editor reads one, and
// checks that run when the editor reaches that point (it is waiting for the next key).
class ScriptKeyboard : public Keyboard {
 public:
  explicit ScriptKeyboard(sim::SimClock& clock) : clock_(clock) {}
  using Step = std::variant<Key, std::function<void()>>;

  void Add(Key key) { steps_.emplace_back(key); }
  void Add(std::initializer_list<Key> keys) {
    for (Key k : keys) Add(k);
  }
  void Type(std::string_view text) {
    for (char c : text) Add(Char(c));
  }
  // Runs when the editor next asks for a key, before that key is given.
  void Then(std::function<void()> check) { steps_.emplace_back(std::move(check)); }
  // The keys of the script run out: the terminal has hung up.
  bool Gone() override { return steps_.empty(); }
  std::optional<Key> ReadKey() override {
    RunChecks();
    if (steps_.empty()) {
      clock_.Advance(sim::SimClock::kTick);
      return std::nullopt;
    }
    const Key k = std::get<Key>(steps_.front());
    steps_.pop_front();
    ++read_;
    return k;
  }
  std::optional<Key> PeekKey() override {
    RunChecks();
    if (steps_.empty()) return std::nullopt;
    return std::get<Key>(steps_.front());
  }
  bool Done() const { return steps_.empty(); }

 private:
  void RunChecks() {
    while (!steps_.empty() && steps_.front().index() == 1) {
      auto check = std::get<1>(steps_.front());
      steps_.pop_front();
      check();
    }
  }
  sim::SimClock& clock_;
  std::deque<Step> steps_;
  int read_ = 0;
};

// A shell that runs a test's action in place of the interpreter.
class ScriptShell : public Shell {
 public:
  int RunInterpreter() override {
    ++runs;
    if (action) action();
    return 0;
  }
  std::function<void()> action;
  int runs = 0;
};

// The one rig with the scripted keyboard and shell in place of the simulated ones, and the
// editor working in `work`.
struct EditorRig : cs::testing::SimRig {
  explicit EditorRig(const std::filesystem::path& work)
      : SimRig(Options(work), cs::testing::StandIns{nullptr, &keyboard, &shell}),
        editor(machine, dir) {}
  ScriptKeyboard keyboard{sim.clock};
  ScriptShell shell;
  Editor editor;
  TextScreen& screen() { return sim.screen; }

 private:
  static cs::testing::SimOptions Options(const std::filesystem::path& work) {
    cs::testing::SimOptions o;
    o.runaway_limit = 6 * 3600.0;
    o.dir = work;
    return o;
  }
};

// The first column of `text` on the row, 0 when it is not there.
inline int ColumnOf(const TextScreen& s, int row, std::string_view text) {
  const auto at = s.RowText(row).find(text);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// A whole screen in the backdrop's place: a pattern every cell of which differs from its
// neighbours, so any cell a window or dialog leaves behind shows.
inline void FillPattern(TextScreen& s) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c)
      s.Put(r, c,
            Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                 static_cast<std::uint8_t>((r + c) % 128)});
}

}  // namespace cs::editor::testing
