#include "door/console/output.h"

#include "door/base/session_stop.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

// ANSI colour codes by PC colour number (0..7); the bright form shares the code.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void SetLocalColour(Door& door, Fore fg, Colour bg) { door.machine.screen.SetColour(fg, bg); }

void SendWithLineEnd(Door& door, Fore fg, Colour bg, std::string_view text, bool line_end) {
  TextScreen& screen = door.machine.screen;
  SetLocalColour(door, fg, bg);
  screen.Print(text);
  if (line_end) screen.NewLine();
  if (door.session.LocalMode) return;

  std::string out;
  if (door.drop.AnsiFlag == 1) ColourSequence(door, fg.Number(), ColourNumber(bg), out, false);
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

void ColourSequence(Door& door, int fg, int bg, std::string& out, bool force) {
  CurrentColour& cur = door.colour;
  if (!cur.valid || force) cur.fg = cur.bg = cur.bright = cur.blink = -1;

  int blink = 0;
  if (fg >= 16 && fg <= 31) {
    blink = 1;
    fg -= 16;
  }
  const int bright = (fg >= 8 && fg <= 15) ? 1 : 0;

  std::string seq;
  bool resend_all = false;
  if (bright < cur.bright || blink < cur.blink) {
    seq += "0;";
    resend_all = true;
    cur.bright = 0;
    cur.blink = 0;
  }
  if ((blink != cur.blink || resend_all) && blink == 1) seq += "5;";
  if ((bright != cur.bright || resend_all) && bright == 1) seq += "1;";
  if ((fg != cur.fg || resend_all) && fg >= 0 && fg <= 15)
    seq += std::to_string(30 + kAnsiColour[fg & 7]) + ";";
  std::string background;
  if ((bg != cur.bg || resend_all) && bg >= 0 && bg <= 7)
    background = std::to_string(40 + kAnsiColour[bg]) + "m";
  seq += background;
  if (!seq.empty()) {
    if (seq.back() == ';') seq.back() = 'm';
    out += kAnsiPrefix;
    out += seq;
  }
  cur.fg = fg;
  cur.bg = bg;
  cur.blink = blink;
  cur.bright = bright;
  cur.valid = true;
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
  SendWithLineEnd(door, fg, bg, text, true);
}

void SendText(Door& door, Fore fg, Colour bg, std::string_view text) {
  SendWithLineEnd(door, fg, bg, text, false);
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
  if (door.drop.AnsiFlag != 0) ColourSequence(door, fg.Number(), ColourNumber(bg), out, true);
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
        ColourSequence(door, cell.attr % 16, cell.attr / 16, out, force);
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
