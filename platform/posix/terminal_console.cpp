#include "platform/posix/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace cs::posix {

namespace {

constexpr double kTick = 1.0 / 18.2;
// The PC's keyboard buffer is small; keys typed beyond this while nobody reads are dropped.
constexpr std::size_t kKeyBufferSize = 64;
// A terminal that keeps reporting input but yields none has gone away (hung up).
constexpr int kEmptyReadsOfGoneTerminal = 50;

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Alt-letter scan codes of the PC keyboard, by letter.
constexpr int kAltScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Sequences that terminals send for keys their terminfo entry often leaves unnamed, with the PC
// key each stands for: xterm's modified cursor keys, and the Home/End forms of the Linux
// console, screen/tmux and rxvt, and cursor keys sent outside the keypad mode.
struct ExtraKey {
  const char* sequence;
  Key key;
};
const ExtraKey kExtraKeys[] = {
    {"\033[1;5D", kCtrlLeft},
    {"\033[1;5C", kCtrlRight},
    {"\033[1;5F", kCtrlEnd},
    {"\033[1;5H", kCtrlHome},
    {"\033[5D", kCtrlLeft},
    {"\033[5C", kCtrlRight},
    {"\033Od", kCtrlLeft},
    {"\033Oc", kCtrlRight},
    {"\033[8^", kCtrlEnd},
    {"\033[7^", kCtrlHome},
    {"\033[H", kHome},
    {"\033[F", kEnd},
    {"\033OH", kHome},
    {"\033OF", kEnd},
    {"\033[1~", kHome},
    {"\033[4~", kEnd},
    {"\033[7~", kHome},
    {"\033[8~", kEnd},
    {"\033[2~", kInsert},
    {"\033[3~", kDelete},
    // Cursor keys in their normal-mode form, from terminals that ignore the keypad mode.
    {"\033[A", kUp},
    {"\033[B", kDown},
    {"\033[C", kRight},
    {"\033[D", kLeft},
};
// Codes handed to curses for sequences it does not know yet, clear of its own.
constexpr int kFirstExtraCode = KEY_MAX + 0x400;

std::optional<unsigned char> UnicodeToCp437(char32_t ch) {
  if (ch >= 32 && ch < 127) return static_cast<unsigned char>(ch);
  for (int c = 128; c < 256; ++c)
    if (Cp437ToUnicode(static_cast<unsigned char>(c)) == ch) return static_cast<unsigned char>(c);
  return std::nullopt;
}

}  // namespace

std::optional<Key> KeyForCursesCode(int code) {
  switch (code) {
    case KEY_UP:
      return kUp;
    case KEY_DOWN:
      return kDown;
    case KEY_LEFT:
      return kLeft;
    case KEY_RIGHT:
      return kRight;
    case KEY_HOME:
      return kHome;
    case KEY_END:
      return kEnd;
    case KEY_PPAGE:
      return kPgUp;
    case KEY_NPAGE:
      return Key{0, kScanPgDn};
    case KEY_IC:
      return kInsert;
    case KEY_DC:
      return kDelete;
    case KEY_BACKSPACE:
      return Key{kBackspace, 14};
    case KEY_ENTER:
      return Key{kEnter, 28};
    case KEY_BTAB:
      return Key{0, 15};
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return Key{0, kScanF1 + (code - KEY_F(1))};
  return std::nullopt;
}

std::optional<Key> KeyForChar(char32_t ch) {
  switch (ch) {
    case '\r':
    case '\n':
      return Key{kEnter, 28};
    case 8:
    case 127:
      return Key{kBackspace, 14};
    case '\t':
      return Key{9, 15};
    case 27:
      return Key{kEsc, 1};
    default:
      break;
  }
  if (ch < 32) return Key{static_cast<int>(ch), 0};  // Ctrl-letters as the PC gives them
  if (auto c = UnicodeToCp437(ch)) return Key{*c, 0};
  return std::nullopt;
}

std::optional<Key> AltKeyFor(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return Key{0, kAltScan[ch - 'a']};
  if (ch >= 'A' && ch <= 'Z') return Key{0, kAltScan[ch - 'A']};
  return std::nullopt;
}

TerminalConsole::TerminalConsole(TextScreen& screen, Poller* poller) : screen_(screen) {
  if (!poller) own_poller_ = std::make_unique<FdPoller>();
  poller_ = poller ? poller : own_poller_.get();
  if (!StandardStreamsAreTerminal() || std::getenv("CS_HEADLESS")) return;
  if (!StartCurses()) return;
  active_ = true;
  DefineExtraKeys();
  SetUpColours();
  poller_->WatchReadable(STDIN_FILENO, [this] { TakeKeys(KeysLook::InputReported); });
  watching_ = true;
  CheckSize();
}

bool TerminalConsole::StartCurses() {
  std::setlocale(LC_ALL, "");
  // The glyphs are drawn as Unicode; a terminal session without a UTF-8 locale gets one.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  if (newterm(nullptr, stdout, stdin) == nullptr) return false;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  return true;
}

void TerminalConsole::DefineExtraKeys() {
  int next_code = kFirstExtraCode;
  for (const ExtraKey& extra : kExtraKeys) {
    int code = key_defined(extra.sequence);
    if (code < 0) continue;  // a prefix of another key: leave it to curses
    if (code == 0) {
      code = next_code++;
      if (define_key(extra.sequence, code) != OK) continue;
    } else if (KeyForCursesCode(code)) {
      continue;  // curses already names this key
    }
    extra_keys_[code] = extra.key;
  }
}

void TerminalConsole::SetUpColours() {
  has_colour_ = has_colors();
  if (!has_colour_) return;
  start_color();
  colour16_ = COLORS >= 16 && COLOR_PAIRS >= 1 + 8 * 16;
  const int foregrounds = colour16_ ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < foregrounds; ++fg) {
      const short f = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
      init_pair(static_cast<short>(1 + bg * foregrounds + fg), f, kCursesColour[bg]);
    }
}

TerminalConsole::~TerminalConsole() { Shutdown(); }

void TerminalConsole::Shutdown() {
  if (!active_) return;
  if (watching_) poller_->Unwatch(STDIN_FILENO);
  watching_ = false;
  active_ = false;
  endwin();
}

bool TerminalConsole::CanPlaceCursor() const {
  if (!active_) return false;
  const char* place = tigetstr("cup");
  return place != nullptr && reinterpret_cast<std::intptr_t>(place) != -1 && *place;
}

bool TerminalConsole::SeparateScreen() const {
  const char* leave = tigetstr("rmcup");
  return leave != nullptr && reinterpret_cast<std::intptr_t>(leave) != -1 && *leave;
}

int TerminalConsole::LastTextRow() const {
  int last = 0;
  for (int r = 1; r <= kScreenRows; ++r)
    if (screen_.RowText(r).find_last_not_of(' ') != std::string::npos) last = r;
  return last;
}

void TerminalConsole::PrintScreenText(int last_row) {
  std::string out;
  for (int r = 1; r <= last_row; ++r) {
    std::string row = screen_.RowText(r);
    row.erase(row.find_last_not_of(' ') + 1);
    for (unsigned char ch : row) {
      const char32_t u = Cp437ToUnicode(ch);
      if (u < 0x80) {
        out += static_cast<char>(u);
      } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    out += "\r\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void TerminalConsole::ShutdownLeavingText() {
  if (!active_) return;
  Present();
  // Curses switches back to the terminal's own screen on the way out when the terminal has a
  // separate one for full-screen programs; the text would vanish with it.
  const bool separate = SeparateScreen();
  const int last = LastTextRow();
  if (!separate) {
    move(std::min(last, kScreenRows - 1), 0);
    refresh();
  }
  Shutdown();
  if (separate) PrintScreenText(last);
}

void TerminalConsole::Suspend(WhileSuspended shown) {
  if (!active_) return;
  Present();
  const bool separate = SeparateScreen();
  const int last = LastTextRow();
  def_prog_mode();
  const bool leave_text = shown == WhileSuspended::ScreenText;
  if (leave_text && !separate) {
    move(std::min(last, kScreenRows - 1), 0);
    refresh();
  }
  endwin();
  if (leave_text && separate) {
    if (const char* clear = tigetstr("clear");
        clear && reinterpret_cast<std::intptr_t>(clear) != -1)
      putp(clear);
    std::fflush(stdout);
    PrintScreenText(last);
  }
}

void TerminalConsole::Resume() {
  if (!active_) return;
  reset_prog_mode();
  clearok(stdscr, TRUE);
  CheckSize();
}

void TerminalConsole::TerminalGone() {
  // Go on headless: the session is not the terminal's to end.
  gone_ = true;
  if (watching_) poller_->Unwatch(STDIN_FILENO);
  watching_ = false;
  active_ = false;
  endwin();
}

void TerminalConsole::CheckSize() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  too_small_ = rows < kScreenRows || cols < kScreenCols;
  shown_valid_ = false;
  shown_cursor_ = -1;
  erase();
  if (too_small_)
    ShowTooSmall();
  else
    Present();
}

void TerminalConsole::SetLeaveWhileTooSmall(std::function<void()> leave) {
  leave_while_too_small_ = std::move(leave);
  if (active_ && too_small_) ShowTooSmall();
}

void TerminalConsole::ShowTooSmall() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  const std::string lines[] = {
      "The terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".",
      "This screen needs 80 x 25.",
      "Please enlarge the window.",
      leave_while_too_small_ ? "Ctrl-C leaves without saving." : "",
  };
  erase();
  attrset(A_NORMAL);
  int row = 0;
  for (const auto& text : lines) {
    if (row >= rows) break;
    mvaddnstr(row++, 0, text.c_str(), cols);
  }
  curs_set(0);
  shown_cursor_ = 0;
  refresh();
}

namespace {

// One cell of the text screen put on the terminal in its colours (or, without colour, in bold
// and reverse as far as they go).
void DrawCell(int r, int c, const Cell& cell, bool has_colour, bool colour16) {
  const int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (has_colour) {
    pair = static_cast<short>(colour16 ? 1 + bg * 16 + fg : 1 + bg * 8 + (fg & 7));
    if (!colour16 && (fg & 8)) attrs |= A_BOLD;
  } else {
    if (fg & 8) attrs |= A_BOLD;
    if (bg != 0 && fg == 0) attrs |= A_REVERSE;
  }
  if (cell.attr & 128) attrs |= A_BLINK;
  wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
  cchar_t cc;
  setcchar(&cc, wc, attrs, pair, nullptr);
  // The bottom-right cell may report an error on terminals that would scroll; it is drawn all
  // the same.
  mvadd_wch(r - 1, c - 1, &cc);
}

// The terminal cursor the screen's cursor shows as: 0 hidden, 1 a thin line, 2 a block. A shape
// that starts in the upper half and spans most of the cell shows as a block; a lower half (the
// editor's overwrite state) or a line as the normal cursor.
int CursorLook(const TextScreen& screen) {
  const int start = screen.CursorShapeStart();
  const int end = screen.CursorShapeEnd();
  if (!screen.CursorVisible() || (start & 0x20)) return 0;
  return (start < 4 && end - start >= 3) ? 2 : 1;
}

}  // namespace

void TerminalConsole::Present() {
  if (!active_ || too_small_) return;
  if (!shown_valid_ || presented_version_ != screen_.Version()) {
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenCols; ++c) {
        const Cell& cell = screen_.At(r, c);
        Cell& shown = shown_[(r - 1) * kScreenCols + (c - 1)];
        if (shown_valid_ && shown == cell) continue;
        shown = cell;
        DrawCell(r, c, cell, has_colour_, colour16_);
      }
    }
    presented_version_ = screen_.Version();
    shown_valid_ = true;
  }
  const int want = CursorLook(screen_);
  if (want != shown_cursor_) {
    curs_set(want);
    shown_cursor_ = want;
  }
  move(screen_.CursorRow() - 1, screen_.CursorCol() - 1);
  refresh();
}

void TerminalConsole::Push(Key key) {
  if (too_small_ && leave_while_too_small_ && key.ch == 3) leave_while_too_small_();
  if (too_small_ && drop_keys_while_too_small) return;
  if (keys_.size() < kKeyBufferSize) keys_.push_back(key);
}

void TerminalConsole::TakeKeys(KeysLook why) {
  if (!active_) return;
  bool any = false;
  for (;;) {
    wint_t ch = 0;
    const int r = get_wch(&ch);
    if (r == ERR) break;
    any = true;
    if (r == KEY_CODE_YES)
      TakeCursesCode(static_cast<int>(ch));
    else if (ch == 27)
      TakeEscape();
    else if (auto k = KeyForChar(static_cast<char32_t>(ch)))
      Push(*k);
  }
  if (any) {
    empty_reads_ = 0;
  } else if (why == KeysLook::InputReported && ++empty_reads_ >= kEmptyReadsOfGoneTerminal) {
    TerminalGone();
  }
}

void TerminalConsole::TakeCursesCode(int code) {
  if (code == KEY_RESIZE) {
    CheckSize();
  } else if (auto extra = extra_keys_.find(code); extra != extra_keys_.end()) {
    Push(extra->second);
  } else if (auto k = KeyForCursesCode(code)) {
    Push(*k);
  }
}

void TerminalConsole::TakeEscape() {
  // ESC followed at once by a letter is Alt-letter; a lone ESC is ESC.
  wint_t next = 0;
  const int r = get_wch(&next);
  if (r == OK) {
    if (auto alt = AltKeyFor(next)) {
      Push(*alt);
      return;
    }
    Push(Key{kEsc, 1});
    unget_wch(static_cast<wchar_t>(next));
    return;
  }
  Push(Key{kEsc, 1});
  if (r != KEY_CODE_YES) return;
  // A key curses names came right after: only the keys it knows itself count here.
  if (next == KEY_RESIZE)
    CheckSize();
  else if (auto k = KeyForCursesCode(static_cast<int>(next)))
    Push(*k);
}

void TerminalConsole::Service() {
  if (!active_) return;
  TakeKeys(KeysLook::InPassing);
  Present();
}

std::optional<Key> TerminalConsole::PeekKey() {
  Service();
  if (keys_.empty()) return std::nullopt;
  return keys_.front();
}

std::optional<Key> TerminalConsole::ReadKey() {
  Service();
  if (keys_.empty()) {
    // Nothing typed: wait up to one clock tick for a key or the serial line, so that a
    // polling loop costs no CPU.
    poller_->Wait(kTick);
    Service();
  }
  if (keys_.empty()) return std::nullopt;
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

bool StandardStreamsAreTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void WriteToStandardError(std::string_view text) {
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace cs::posix
