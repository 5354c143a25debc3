#include "platform/ansi_terminal.h"

#include <vterm.h>

#include <algorithm>

#include "platform/cp437.h"

namespace cs {

namespace {

constexpr char kEscape = 27;
// Glyph bytes outside printable ASCII travel through libvterm as private-use code points,
// so it never takes them for C1 controls and they come back as the same byte.
constexpr char32_t kGlyphBase = 0xE000;
// A control sequence longer than this is garbage; it is read to its end and dropped.
constexpr std::size_t kLongestSequence = 32;
// libvterm holds this many parameters of a sequence; a console driver ignores those beyond.
constexpr std::size_t kMostParameters = 16;
// Larger numbers mean nothing on an 80 by 25 screen; they are taken as this.
constexpr long kLargestParameter = 9999;

// The parameters of a control sequence in a form libvterm can hold: at most kMostParameters
// numbers separated by ';', none above kLargestParameter, an omitted one left empty. Empty
// when `params` holds anything but digits and ';' (sub-parameters and the like, which no DOS
// console knows): `ok` is then false.
std::string CleanParameters(std::string_view params, bool& ok) {
  ok = params.find_first_not_of("0123456789;") == std::string_view::npos;
  if (!ok) return {};
  std::string out;
  std::size_t count = 0;
  while (count < kMostParameters) {
    const std::size_t semi = std::min(params.find(';'), params.size());
    const std::string_view digits = params.substr(0, semi);
    if (count > 0) out += ';';
    if (!digits.empty()) {
      long value = 0;
      for (char d : digits) value = std::min(value * 10 + (d - '0'), kLargestParameter);
      out += std::to_string(value);
    }
    ++count;
    if (semi == params.size()) break;
    params.remove_prefix(semi + 1);
  }
  return out;
}

// ANSI colour index (0..7) to PC colour number.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The control codes that act; every other byte below 32 is shown as the PC's symbol.
bool IsControl(unsigned char c) { return c == 7 || c == 8 || c == 9 || c == 10 || c == 13; }

// Which of a cell's two colours a terminal colour is.
enum class Layer { Fore, Back };

int PcColour(const VTermColor& colour, Layer layer) {
  const bool foreground = layer == Layer::Fore;
  const Attr plain{};
  const int otherwise = ColourNumber(foreground ? plain.fore.colour : plain.back);
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return otherwise;
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return otherwise;
  const int idx = colour.indexed.idx;
  return kPcColour[idx & 7] + (idx >= 8 && idx < 16 ? 8 : 0);
}

}  // namespace

struct AnsiTerminalCallbacks {
  static AnsiTerminal& Self(void* user) { return *static_cast<AnsiTerminal*>(user); }

  static int PutGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    AnsiTerminal& t = Self(user);
    const char32_t cp = info->chars[0];
    unsigned char byte = '?';
    if (cp < 0x80)
      byte = static_cast<unsigned char>(cp);
    else if (cp >= kGlyphBase && cp <= kGlyphBase + 0xFF)
      byte = static_cast<unsigned char>(cp - kGlyphBase);
    t.screen_.Put(pos.row + 1, pos.col + 1, Cell{byte, t.PenAttr()});
    t.wrap_due_ = pos.col + std::max(info->width, 1) >= kScreenCols;
    if (t.printed) t.printed(static_cast<char>(byte));
    return 1;
  }

  static int MoveRect(VTermRect dest, VTermRect src, void* user) {
    TextScreen& s = Self(user).screen_;
    // Scrolling (a move straight up or down over the same columns) is done in place: text
    // files scroll the screen once or twice for every line they show.
    if (dest.start_col == src.start_col && dest.end_col == src.end_col) {
      const int top = std::min(dest.start_row, src.start_row) + 1;
      const int bottom = std::max(dest.end_row, src.end_row);
      s.ScrollRect({top, src.start_col + 1, bottom, src.end_col}, src.start_row - dest.start_row,
                   s.At(bottom, src.end_col).attr);
      return 1;
    }
    const auto cells = s.ReadRect({src.start_row + 1, src.start_col + 1, src.end_row, src.end_col});
    s.WriteRect({dest.start_row + 1, dest.start_col + 1, dest.end_row, dest.end_col}, cells);
    return 1;
  }

  static int Erase(VTermRect rect, int, void* user) {
    AnsiTerminal& t = Self(user);
    const Cell blank{' ', t.PenAttr()};
    for (int r = rect.start_row; r < rect.end_row; ++r)
      for (int c = rect.start_col; c < rect.end_col; ++c) t.screen_.Put(r + 1, c + 1, blank);
    return 1;
  }

  static int Bell(void* user) {
    Self(user).screen_.Beep();
    return 1;
  }

  static void Output(const char* s, std::size_t len, void* user) {
    AnsiTerminal& t = Self(user);
    if (t.reply) t.reply(std::string_view(s, len));
  }
};

namespace {
const VTermStateCallbacks kStateCallbacks = {
    AnsiTerminalCallbacks::PutGlyph,
    nullptr,  // movecursor: the cursor is read back after each write
    nullptr,  // scrollrect: libvterm falls back to moverect and erase
    AnsiTerminalCallbacks::MoveRect,
    AnsiTerminalCallbacks::Erase,
    nullptr,  // initpen
    nullptr,  // setpenattr: the pen is read when a cell is drawn
    nullptr,  // settermprop
    AnsiTerminalCallbacks::Bell,
    nullptr,  // resize
    nullptr,  // setlineinfo
};
}  // namespace

AnsiTerminal::AnsiTerminal(TextScreen& screen, int rows)
    : screen_(screen), rows_(std::clamp(rows, 1, kScreenRows)) {
  vt_ = vterm_new(rows_, kScreenCols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, AnsiTerminalCallbacks::Output, this);
  state_ = vterm_obtain_state(vt_);
  VTermColor fg, bg;
  vterm_color_indexed(&fg, 7);
  vterm_color_indexed(&bg, 0);
  vterm_state_set_default_colors(state_, &fg, &bg);
  vterm_state_reset(state_, 1);
  // Only now the cells are wired in: the reset must not clear what the screen shows.
  vterm_state_set_callbacks(state_, &kStateCallbacks, this);
  FollowScreenCursor();
}

AnsiTerminal::~AnsiTerminal() { vterm_free(vt_); }

std::uint8_t AnsiTerminal::PenAttr() const {
  VTermValue v;
  vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &v);
  const bool bold = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &v);
  const bool blink = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &v);
  const bool reverse = v.boolean;
  vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
  int fg = PcColour(v.color, Layer::Fore);
  vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
  int bg = PcColour(v.color, Layer::Back) & 7;
  if (bold) fg |= 8;
  if (reverse) {
    const int was_fg = fg;
    fg = bg;
    bg = was_fg & 7;
  }
  return Attr{{static_cast<Colour>(fg), blink}, static_cast<Colour>(bg)}.Byte();
}

void AnsiTerminal::SetPen(std::uint8_t attr) {
  // The PC and ANSI colour orders map onto each other both ways.
  std::string sgr = std::string(1, kEscape) + "[0";
  if (attr & 8) sgr += ";1";
  if (attr & 128) sgr += ";5";
  sgr += ";3" + std::to_string(kPcColour[attr & 7]) + ";4" +
         std::to_string(kPcColour[(attr >> 4) & 7]) + "m";
  Feed(sgr);
}

void AnsiTerminal::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void AnsiTerminal::FlushText() {
  if (text_.empty()) return;
  Feed(text_);
  text_.clear();
  // libvterm holds the cursor in the last column until the next glyph; the PC moves on at once.
  if (wrap_due_) {
    Feed("\r\n");
    wrap_due_ = false;
  }
}

void AnsiTerminal::Sequence() {
  // sequence_ holds the parameters and intermediates, its last byte is the final byte.
  const char final_byte = sequence_.back();
  const std::string_view raw = std::string_view(sequence_).substr(0, sequence_.size() - 1);
  if (raw.size() > kLongestSequence) return;
  if (!raw.empty() && std::string_view("<=>?").find(raw[0]) != std::string_view::npos)
    return;  // private modes: nothing a DOS console acts on
  // Only plain numeric parameters reach libvterm, and no more of them than it holds.
  bool usable = false;
  const std::string params = CleanParameters(raw, usable);
  if (!usable) return;

  const std::string csi = std::string(1, kEscape) + "[";
  switch (final_byte) {
    case 's': {
      VTermPos pos;
      vterm_state_get_cursorpos(state_, &pos);
      saved_row_ = pos.row;
      saved_col_ = pos.col;
      break;
    }
    case 'u':
      if (saved_row_ >= 0)
        Feed(csi + std::to_string(saved_row_ + 1) + ";" + std::to_string(saved_col_ + 1) + "H");
      break;
    case 'J':
      Feed(csi + params + "J");
      if (params == "2") Feed(csi + "H");
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'f':
    case 'K':
    case 'm':
    case 'n':
      Feed(csi + params + final_byte);
      break;
    default:
      break;
  }
}

void AnsiTerminal::Write(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A byte that breaks a sequence off is read again, as text.
    if (Take(static_cast<unsigned char>(bytes[i]))) ++i;
  }
  FlushText();
  SyncCursor();
}

bool AnsiTerminal::Take(unsigned char c) {
  switch (parse_) {
    case Parse::kText:
      TakeText(c);
      return true;
    case Parse::kEscape:
      return TakeAfterEscape(c);
    case Parse::kControl:
      return TakeInSequence(c);
  }
  return true;
}

void AnsiTerminal::TakeText(unsigned char c) {
  if (c == kEscape) {
    FlushText();
    parse_ = Parse::kEscape;
  } else if (IsControl(c)) {
    FlushText();
    const char control = static_cast<char>(c);
    Feed(std::string_view(&control, 1));
    if (c == '\n' && printed) printed('\n');
  } else if (c >= 0x20 && c < 0x7F) {
    text_ += static_cast<char>(c);
  } else {
    AppendUtf8(text_, kGlyphBase + c);
  }
}

bool AnsiTerminal::TakeAfterEscape(unsigned char c) {
  if (c != '[') {
    // Only control sequences mean anything here; a lone ESC is dropped.
    parse_ = Parse::kText;
    return false;
  }
  parse_ = Parse::kControl;
  sequence_.clear();
  return true;
}

bool AnsiTerminal::TakeInSequence(unsigned char c) {
  if (c >= 0x20 && c <= 0x3F) {
    // Parameters and intermediates.
    if (sequence_.size() <= kLongestSequence) sequence_ += static_cast<char>(c);
    return true;
  }
  if (c < 0x40 || c > 0x7E) {
    // Anything but a final byte breaks the sequence off and counts on its own.
    parse_ = Parse::kText;
    return false;
  }
  sequence_ += static_cast<char>(c);
  Sequence();
  parse_ = Parse::kText;
  return true;
}

void AnsiTerminal::SyncCursor() {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  screen_.SetCursor(pos.row + 1, pos.col + 1);
}

void AnsiTerminal::FollowScreenCursor() {
  const int row = std::min(screen_.CursorRow(), rows_);
  const int col = screen_.CursorCol();
  Feed(std::string(1, kEscape) + "[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

}  // namespace cs
