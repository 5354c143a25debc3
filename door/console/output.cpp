#include "door/console/output.h"

#include "door/base/session_stop.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

// ANSI colour codes by PC colour number (0..7); the bright form shares the code.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The eight bright colours follow the eight dark ones.
bool IsBright(Colour colour) { return colour >= Colour::DarkGrey; }
// A colour's ANSI code (0..7): a bright colour's is its dark half's.
int AnsiCode(Colour colour) { return kAnsiColour[ColourNumber(colour) % 8]; }

void SetLocalColour(Door& door, Fore fg, Colour bg) { door.machine.screen.SetColour(fg, bg); }

// The colours of an attribute byte as the mirror of a window sends them: the low four bits
// the foreground, the high four the background (a blinking cell's, past the eight the
// terminal has, is not sent).
Fore ByteForeground(std::uint8_t attr) { return static_cast<Colour>(attr % 16); }
Colour ByteBackground(std::uint8_t attr) { return static_cast<Colour>(attr / 16); }

enum class LineEnd { None, Sent };

void SendWithLineEnd(Door& door, Fore fg, Colour bg, std::string_view text, LineEnd end) {
  const bool line_end = end == LineEnd::Sent;
  TextScreen& screen = door.machine.screen;
  SetLocalColour(door, fg, bg);
  screen.Print(text);
  if (line_end) screen.NewLine();
  if (door.session.LocalMode) return;

  std::string out;
  if (door.drop.AnsiFlag == 1) out = ColourSequence(door, fg, bg, FromColour::Remembered);
  out += text;
  if (line_end) {
    // A line of exactly 80, 160, ... characters has already wrapped on the caller's terminal.
    if (!text.empty() && text.size() % 80 == 0)
      out += '\r';
    else
      out += "\r\n";
  }
  Transmit(door, out);
  if (!CarrierPresent(door)) throw SessionStop{};
}

}  // namespace

std::string ColourSequence(Door& door, Fore fg, Colour bg, FromColour from) {
  CurrentColour& cur = door.colour;
  if (from == FromColour::Unknown) cur = CurrentColour{};

  const bool blink = fg.blink;
  const bool bright = IsBright(fg.colour);

  std::string seq;
  // Brightness and blink are turned off only by a reset, which then needs the rest again.
  const bool resend_all = (!bright && cur.bright == true) || (!blink && cur.blink == true);
  if (resend_all) {
    seq += "0;";
    cur.bright = false;
    cur.blink = false;
  }
  if (blink && (cur.blink != blink || resend_all)) seq += "5;";
  if (bright && (cur.bright != bright || resend_all)) seq += "1;";
  if (cur.fg != fg.colour || resend_all) seq += std::to_string(30 + AnsiCode(fg.colour)) + ";";
  if ((cur.bg != bg || resend_all) && !IsBright(bg)) seq += std::to_string(40 + AnsiCode(bg)) + "m";
  cur.fg = fg.colour;
  cur.bg = bg;
  cur.blink = blink;
  cur.bright = bright;

  if (seq.empty()) return seq;
  if (seq.back() == ';') seq.back() = 'm';
  return std::string(kAnsiPrefix) + seq;
}

void Transmit(Door& door, std::string_view bytes) {
  if (door.session.LocalMode || bytes.empty()) return;
  // Without a carrier the modem is in command mode and would take the caller's text for
  // commands ("ATA" in a line makes it answer): the session ends instead.
  if (!CarrierPresent(door)) throw SessionStop{};
  // Three '+' in a row between two moments of silence put a Hayes modem in command mode with
  // the call kept, and it then reads the following text as commands: a caller's "+++" echoed
  // back (chat, a password field) would hand the board's modem to him. No run of '+' longer
  // than two goes out; the door's own escape (HangUp) does not come this way.
  if (bytes.find('+') == std::string_view::npos) {
    door.plus_run = 0;
    door.machine.serial.SendString(bytes);
    return;
  }
  std::string safe;
  safe.reserve(bytes.size());
  for (const char c : bytes) {
    if (c != '+')
      door.plus_run = 0;
    else if (++door.plus_run > 2)
      continue;
    safe += c;
  }
  door.machine.serial.SendString(safe);
}

void SendLine(Door& door, Fore fg, Colour bg, std::string_view text) {
  SendWithLineEnd(door, fg, bg, text, LineEnd::Sent);
}

void SendText(Door& door, Fore fg, Colour bg, std::string_view text) {
  SendWithLineEnd(door, fg, bg, text, LineEnd::None);
}

void BlankLines(Door& door, int count) {
  for (int i = 0; i < count; ++i) door.machine.screen.NewLine();
  if (door.session.LocalMode) return;
  std::string out;
  for (int i = 0; i < count; ++i) out += "\r\n";
  Transmit(door, out);
}

void ClearScreen(Door& door, Fore fg, Colour bg) {
  SetLocalColour(door, fg, bg);
  door.machine.screen.ClearTextArea();
  if (door.session.LocalMode) return;
  std::string out;
  if (door.drop.AnsiFlag != 0) out = ColourSequence(door, fg, bg, FromColour::Unknown);
  out += std::string(kAnsiPrefix) + "2J";
  Transmit(door, out);
}

void SendRaw(Door& door, std::string_view text) {
  if (!door.raw_console)
    door.raw_console = std::make_shared<AnsiTerminal>(door.machine.screen, kTextAreaRows);
  // The raw text goes on from where the other output left the cursor and the colours, as
  // it does on the caller's terminal, and leaves its own colours for the local screen.
  AnsiTerminal& console = *door.raw_console;
  TextScreen& screen = door.machine.screen;
  console.SetPen(screen.TextAttr());
  console.FollowScreenCursor();
  console.Write(text);
  screen.SetTextAttr(console.PenAttr());
  Transmit(door, text);
}

void MirrorRegion(Door& door, const Rect& interior, std::vector<Cell>& cells, std::string& out) {
  // The window's inner area plus its frame and the shadow below and to the right.
  const int first_row = interior.top - 1, last_row = interior.bottom + 2;
  const int first_col = interior.left - 3, last_col = interior.right + 1;
  cells = door.machine.screen.ReadRect({first_row, first_col, last_row, last_col});

  int last_attr = -1;
  bool force = true;
  std::size_t i = 0;
  for (int row = first_row; row <= last_row; ++row) {
    out += std::string(kAnsiPrefix) + std::to_string(row) + ";" + std::to_string(first_col) + "H";
    for (int col = first_col; col <= last_col; ++col) {
      const Cell& cell = cells[i++];
      if (cell.attr != last_attr && door.drop.AnsiFlag != 0) {
        out += ColourSequence(door, ByteForeground(cell.attr), ByteBackground(cell.attr),
                              force ? FromColour::Unknown : FromColour::Remembered);
        last_attr = cell.attr;
      }
      out += static_cast<char>(cell.ch);
      force = false;
    }
  }
}

void GotoRowCol(Door& door, int row, int col) {
  if (row < 1 || row > 25 || col < 1 || col > 80) return;
  door.machine.screen.SetCursor(row, col);
  if (door.session.LocalMode) return;
  Transmit(door, std::string(kAnsiPrefix) + std::to_string(row) + ";" + std::to_string(col) + "H");
}

}  // namespace cs
