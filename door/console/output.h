#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/base/door.h"

namespace cs {

// Where a colour change starts from: the colours the caller's terminal was last sent, or
// colours unknown (the terminal may show anything: every attribute that is on is sent).
enum class FromColour { Remembered, Unknown };

// The ANSI sequence that takes the caller's terminal from CurrentColour (or from unknown
// colours) to fg/bg; remembers the new state. Empty when nothing changes. A bright background
// has no code of its own and is not sent.
std::string ColourSequence(Door& door, Fore fg, Colour bg, FromColour from);

// Text in fg/bg on both screens, with (SendLine) or without (SendText) a line end. Ends the
// session when the carrier is gone after sending.
void SendLine(Door& door, Fore fg, Colour bg, std::string_view text);
void SendText(Door& door, Fore fg, Colour bg, std::string_view text);
void BlankLines(Door& door, int count);
void ClearScreen(Door& door, Fore fg, Colour bg);
void GotoRowCol(Door& door, int row, int col);
// Text with its own escape codes, unchanged to the caller; interpreted locally like a DOS
// ANSI driver would.
void SendRaw(Door& door, std::string_view text);
// Reads the rectangle of the window whose inner area is `interior` (frame and shadow included)
// of the local screen into `cells` and appends to `out` the text that repaints it on the
// caller's terminal.
void MirrorRegion(Door& door, const Rect& interior, std::vector<Cell>& cells, std::string& out);

// Transmits bytes to the caller unless in LocalMode; ends the session instead when the carrier
// is gone. Everything the caller is sent goes through here; it never sends more than two '+'
// in a row (three would be the modem's escape to command mode).
void Transmit(Door& door, std::string_view bytes);

}  // namespace cs
