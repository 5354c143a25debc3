#pragma once

#include <string>
#include <string_view>

#include "door/base/door.h"

namespace cs {

// What a modem command came to: a result code the modem sent, or that none came in time
// (ResultPending) or the sysop pressed ESC (ResultAborted).
enum ModemResult : int {
  ResultAborted = -2,
  ResultPending = -1,
  ResultOk = 0,
  ResultConnect = 1,
  ResultRing = 2,
  ResultNoCarrier = 3,
  ResultError = 4,
  ResultConnect1200 = 5,
  ResultNoDialTone = 6,
  ResultBusy = 7,
  ResultNoAnswer = 8,
  ResultConnect2400 = 10,
  ResultConnect4800 = 11,
  ResultConnect9600 = 12,
  ResultConnect19200 = 13,
};

// True in LocalMode, otherwise while the carrier-detect line is on.
bool CarrierPresent(Door& door);

// The result code a response line produces, or `current` when it matches nothing.
ModemResult MatchResponse(std::string_view line, ModemResult current);

// The command that prepares the modem for calling out (speaker on until a connect when
// `speaker_mode` is nonzero).
std::string ModemInitCommand(int speaker_mode);

// Sends the command (no CR in `command`) and waits up to `timeout` seconds for a result code.
ModemResult ModemCommand(Door& door, std::string_view command, int timeout);

// A dial string holds only what a modem dials: digits (with the tone keys * and #), dashes
// between digit groups and pause commas. Anything else (letters, ";", CR, ...) could put a
// command on the AT line, so numbers from a caller's record pass through here before dialing.
bool IsDialable(std::string_view number);
// The number with every character that is not dialable removed.
std::string DialableOnly(std::string_view number);

// Breaks the connection (DTR first, or the escape sequence and ATH0 only). Ends the session
// when the carrier cannot be broken.
void HangUp(Door& door, setting::HangupMethod method);

}  // namespace cs
