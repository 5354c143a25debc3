#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/posix/poller.h"
#include "platform/text_screen.h"

namespace cs::posix {

// What the terminal shows while another program has it.
enum class WhileSuspended {
  TerminalsOwn,  // whatever the terminal shows once curses lets it go
  ScreenText,    // the screen's text rows stay readable (the editor's line that tells the
                 // sysop how to come back)
};

// Presents the text screen on the terminal through ncurses and reads the local keyboard.
// Code page 437 glyphs are shown as their Unicode equivalents, in the PC's 16 foreground and
// 8 background colours with blink; only cells that changed since the last presentation are
// drawn. Keys arrive as the PC delivers them (a character, or 0 and a scan code; ESC followed
// at once by a letter is Alt-letter). A terminal smaller than 80 x 25 is told so plainly
// until it grows again. With no terminal at all (the BBS started the door detached) it runs
// headless: the screen is kept in memory only and no key ever arrives.
class TerminalConsole : public Keyboard {
 public:
  // Waits happen on `poller` (the door hands the serial port's loop, so one wait covers the
  // keyboard and the line); with none the console waits on its own.
  explicit TerminalConsole(TextScreen& screen, Poller* poller = nullptr);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  bool Headless() const { return !active_; }
  // The terminal can place the cursor anywhere (a "dumb" terminal or a printer cannot, and a
  // full-screen program cannot be drawn there).
  bool CanPlaceCursor() const;
  // Draws what changed since the last call.
  void Present();
  // Presents, takes the keys typed meanwhile and looks at a terminal resize: the clock calls
  // it while it waits.
  void Service();
  // Ends the terminal mode (also done by the destructor); the console is headless afterwards.
  void Shutdown();
  // Ends the terminal mode so that the screen's text stays readable on the terminal: where
  // the terminal switches back to the screen it had before, the text rows are printed there.
  void ShutdownLeavingText();
  // Hands the terminal to another program (the sysop's shell) and takes it back, redrawing
  // the whole screen.
  void Suspend(WhileSuspended shown = WhileSuspended::TerminalsOwn);
  void Resume();
  // The terminal is smaller than the 80 x 25 screen (the sysop is told on the terminal).
  bool TooSmall() const { return too_small_; }
  // The terminal went away while the program ran (hung up); no key will come any more.
  bool Gone() override { return gone_; }
  // Keys typed while the terminal is too small are dropped (the sysop cannot see what they
  // would do). The editor asks for this; the door keeps its hot keys working blind.
  bool drop_keys_while_too_small = false;
  // Ctrl-C while the terminal is too small calls `leave` (the editor leaves without saving),
  // and the notice says so.
  void SetLeaveWhileTooSmall(std::function<void()> leave);

  std::optional<Key> ReadKey() override;
  std::optional<Key> PeekKey() override;

 private:
  // Why the keys are looked for: the poller said input waits (reads that then find nothing,
  // time after time, mean the terminal is gone), or a look in passing.
  enum class KeysLook { InputReported, InPassing };
  // Takes what the terminal sent.
  void TakeKeys(KeysLook why);
  // A key curses reports by its code (KEY_UP, a resize, a sequence defined for an extra key).
  void TakeCursesCode(int code);
  // After ESC: Alt with the letter that came at once, else ESC and what follows on its own.
  void TakeEscape();
  // Starts curses on the terminal in raw, unbuffered mode; false when it cannot.
  bool StartCurses();
  // Teaches curses the sequences of kExtraKeys it does not know and notes their codes.
  void DefineExtraKeys();
  // One colour pair for each PC foreground on each background, where the terminal has colour.
  void SetUpColours();
  void Push(Key key);
  void CheckSize();
  void ShowTooSmall();
  void TerminalGone();
  // Prints the screen's rows down to the last one that holds text, as UTF-8, on the terminal
  // (curses is not running then).
  void PrintScreenText(int last_row);
  int LastTextRow() const;
  // The terminal keeps a separate screen for full-screen programs and returns to its own one
  // when curses ends.
  bool SeparateScreen() const;

  TextScreen& screen_;
  std::unique_ptr<FdPoller> own_poller_;
  Poller* poller_ = nullptr;
  bool active_ = false;
  bool watching_ = false;
  bool too_small_ = false;
  std::function<void()> leave_while_too_small_;
  bool gone_ = false;
  bool colour16_ = false;
  bool has_colour_ = false;
  int empty_reads_ = 0;
  std::uint64_t presented_version_ = ~0ull;
  bool shown_valid_ = false;
  std::array<Cell, std::size_t{kScreenRows} * kScreenCols> shown_{};
  int shown_cursor_ = -1;  // -1 unknown; else curs_set value last used
  std::deque<Key> keys_;
  // Curses codes of keys the terminal description may not name (Ctrl-arrows and the like).
  std::map<int, Key> extra_keys_;
};

// Keys as the PC delivers them, from what the terminal sends (exposed for tests).
// A curses function-key code (KEY_UP, KEY_F(1), ...), or nothing when the key has no PC
// equivalent the programs use.
std::optional<Key> KeyForCursesCode(int code);
// A typed character (Unicode): its code page 437 character, Enter/Backspace/Tab/Esc as the PC
// gives them; nothing for a character the PC keyboard cannot type.
std::optional<Key> KeyForChar(char32_t ch);
// Alt with a letter, as ESC followed at once by the letter arrives; nothing for other keys.
std::optional<Key> AltKeyFor(char32_t ch);

// Standard input and output are both a terminal (a console can be presented there).
bool StandardStreamsAreTerminal();
// Writes `text` to standard error in one call, so lines of several processes do not mix.
void WriteToStandardError(std::string_view text);

}  // namespace cs::posix
