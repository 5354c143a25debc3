#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace cs::posix {

// Presents the text screen on the terminal through ncurses and reads the local keyboard.
// With no terminal (the BBS started the door detached) it runs headless: the screen is kept in
// memory only and no key ever arrives.
class TerminalConsole : public Keyboard {
 public:
  explicit TerminalConsole(TextScreen& screen);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  bool Headless() const { return headless_; }
  // Draws what changed since the last call.
  void Present();
  // Ends the terminal mode (also done by the destructor).
  void Shutdown();

  std::optional<Key> ReadKey() override;
  std::optional<Key> PeekKey() override;

 private:
  std::optional<Key> Fetch(int wait_ms);

  TextScreen& screen_;
  bool headless_ = true;
  bool active_ = false;
  std::uint64_t presented_ = ~0ull;
  std::optional<Key> pending_;
};

}  // namespace cs::posix
