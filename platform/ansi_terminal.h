#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

struct VTerm;
struct VTermState;

namespace cs {

// Interprets a stream of code page 437 text with ANSI escape codes into the cells of a text
// screen, the way a DOS ANSI console driver and the ANSI terminals of BBS callers do:
// - every byte other than BEL, BS, TAB, LF, CR and ESC is a glyph (the PC shows its symbols
//   for the other control codes and for 0x80..0xFF);
// - the cursor moves to the next line as soon as a glyph lands in the last column;
// - ESC[2J clears the screen and homes the cursor; ESC[s and ESC[u save and restore it;
// - SGR 1 brightens the foreground, also the default light grey; 5 blinks; 7 reverses;
// - the sequences understood are cursor moves (A B C D H f), erase (J K), colours (m), status
//   reports (n) and save/restore (s u); anything else is swallowed, never shown.
// The parsing and cursor arithmetic are libvterm's state layer; this class supplies the cells.
class AnsiTerminal {
 public:
  // Draws into rows 1..rows of `screen` (all 80 columns); printing past the last of those rows
  // scrolls them and leaves the rows below alone.
  AnsiTerminal(TextScreen& screen, int rows);
  ~AnsiTerminal();
  AnsiTerminal(const AnsiTerminal&) = delete;
  AnsiTerminal& operator=(const AnsiTerminal&) = delete;

  // Interprets the bytes; the screen's cursor follows. An escape sequence may be split across
  // calls.
  void Write(std::string_view bytes);
  // Puts the interpreter's cursor where the screen's cursor is (others may have moved it).
  void FollowScreenCursor();

  // The attribute byte glyphs are drawn with now, and setting it.
  std::uint8_t PenAttr() const;
  void SetPen(std::uint8_t attr);

  // Answers the terminal gives (cursor position reports); dropped when unset.
  std::function<void(std::string_view)> reply;
  // Each glyph as it is drawn, and '\n' for each line feed; unset by default.
  std::function<void(char)> printed;

 private:
  friend struct AnsiTerminalCallbacks;
  enum class Parse { kText, kEscape, kControl };

  // Takes one byte in the current phase; false when the byte ended the phase without being
  // used and is to be read again.
  bool Take(unsigned char c);
  // Phases: text (glyphs gathered, controls acting), just after ESC, inside ESC [.
  void TakeText(unsigned char c);
  bool TakeAfterEscape(unsigned char c);
  bool TakeInSequence(unsigned char c);
  void Feed(std::string_view bytes);
  void FlushText();
  void Sequence();
  void SyncCursor();

  TextScreen& screen_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermState* state_ = nullptr;
  Parse parse_ = Parse::kText;
  std::string sequence_;   // parameters and intermediates of the control sequence being read
  std::string text_;       // glyphs waiting to be fed, as UTF-8
  bool wrap_due_ = false;  // the last glyph landed in the last column
  int saved_row_ = -1, saved_col_ = -1;
};

}  // namespace cs
