#include "platform/posix/terminal_console.h"

#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "platform/cp437.h"

namespace cs::posix {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short PairFor(int fg, int bg) { return static_cast<short>(1 + (bg & 7) * 8 + (fg & 7)); }

// Alt-letter scan codes of the PC keyboard, by letter.
int AltScan(int letter) {
  static const int kScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return kScan[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kScan[letter - 'A'];
  return 0;
}

}  // namespace

TerminalConsole::TerminalConsole(TextScreen& screen) : screen_(screen) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || std::getenv("CS_HEADLESS")) return;
  std::setlocale(LC_ALL, "");
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  if (initscr() == nullptr) return;
  headless_ = false;
  active_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) init_pair(PairFor(fg, bg), kCursesColour[fg], kCursesColour[bg]);
  }
  Present();
}

TerminalConsole::~TerminalConsole() { Shutdown(); }

void TerminalConsole::Shutdown() {
  if (!active_) return;
  active_ = false;
  endwin();
}

void TerminalConsole::Present() {
  if (!active_ || presented_ == screen_.Version()) return;
  presented_ = screen_.Version();
  const int rows = std::min(LINES, kScreenRows);
  const int cols = std::min(COLS, kScreenCols);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      // The terminal's last cell cannot be written without scrolling on some terminals.
      if (r == LINES && c == COLS) continue;
      const Cell& cell = screen_.At(r, c);
      const int fg = cell.attr & 15;
      const int bg = (cell.attr >> 4) & 7;
      attr_t attrs = 0;
      if (fg & 8) attrs |= A_BOLD;
      if (cell.attr & 128) attrs |= A_BLINK;
      wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
      if (cell.ch == 0) wc[0] = L' ';
      cchar_t cc;
      setcchar(&cc, wc, attrs, has_colors() ? PairFor(fg, bg) : 0, nullptr);
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  if (screen_.CursorVisible()) {
    curs_set(1);
    move(screen_.CursorRow() - 1, screen_.CursorCol() - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

std::optional<Key> TerminalConsole::Fetch(int wait_ms) {
  if (!active_) {
    if (wait_ms > 0) usleep(static_cast<useconds_t>(wait_ms) * 1000);
    return std::nullopt;
  }
  Present();
  timeout(wait_ms);
  const int c = getch();
  if (c == ERR) return std::nullopt;
  switch (c) {
    case KEY_UP: return Key{0, kScanUp};
    case KEY_DOWN: return Key{0, kScanDown};
    case KEY_LEFT: return Key{0, kScanLeft};
    case KEY_RIGHT: return Key{0, kScanRight};
    case KEY_HOME: return Key{0, kScanHome};
    case KEY_END: return Key{0, kScanEnd};
    case KEY_PPAGE: return Key{0, kScanPgUp};
    case KEY_NPAGE: return Key{0, kScanPgDn};
    case KEY_IC: return Key{0, kScanInsert};
    case KEY_DC: return Key{0, kScanDelete};
    case KEY_BACKSPACE: case 127: return Key{kBackspace, 14};
    case KEY_ENTER: case '\n': return Key{kEnter, 28};
    default: break;
  }
  if (c >= KEY_F(1) && c <= KEY_F(10)) return Key{0, kScanF1 + (c - KEY_F(1))};
  if (c == kEsc) {
    // ESC followed at once by a letter is Alt-letter; a lone ESC is ESC.
    timeout(0);
    const int next = getch();
    if (next != ERR) {
      if (const int scan = AltScan(next)) return Key{0, scan};
      ungetch(next);
    }
    return Key{kEsc, 1};
  }
  if (c >= 0 && c < 256) return Key{c, 0};
  return std::nullopt;
}

std::optional<Key> TerminalConsole::PeekKey() {
  if (!pending_) pending_ = Fetch(0);
  return pending_;
}

std::optional<Key> TerminalConsole::ReadKey() {
  if (pending_) {
    auto k = pending_;
    pending_.reset();
    return k;
  }
  // Wait up to one clock tick for a key, so a polling loop costs no CPU.
  return Fetch(55);
}

}  // namespace cs::posix
