#include <string>

#include "door/base/session_time.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

// Result codes in the order they are tried: the first text contained in a response line wins,
// so "RINGING" is caught before "RING", and the speeds before the bare "CONNECT".
struct ResponseCode {
  std::string_view text;
  ModemResult code;
};
constexpr ResponseCode kResponses[] = {
    {"OK", ResultOk},
    {"RINGING", ResultPending},
    {"RING", ResultRing},
    {"NO CARRIER", ResultNoCarrier},
    {"ERROR", ResultError},
    {"CONNECT 1200", ResultConnect1200},
    {"NO DIALTONE", ResultNoDialTone},
    {"NO DIAL TONE", ResultNoDialTone},
    {"BUSY", ResultBusy},
    {"NO ANSWER", ResultNoAnswer},
    {"CONNECT 2400", ResultConnect2400},
    {"CONNECT 4800", ResultConnect4800},
    {"CONNECT 9600", ResultConnect9600},
    {"CONNECT 19200", ResultConnect19200},
    {"CONNECT", ResultConnect},
};

// Offers one character until the driver takes it. The driver refuses only when the modem holds
// the line (CTS off) and there is no carrier, as with a modem that is switched off; such a
// modem must not keep the door past the command's time-out.
bool SendPatiently(Door& door, char c, std::int32_t since, int timeout) {
  while (!door.machine.serial.SendChar(c)) {
    if (ElapsedSeconds(door, since) >= timeout) return false;
    door.machine.clock.WaitNextTick();
  }
  return true;
}

// Sends the command and CR character by character, with the configured pause for modems that
// lose characters sent back to back; false when the modem would not take them in time.
bool SendCommandLine(Door& door, std::string_view command, int timeout) {
  std::string line(command);
  line += '\r';
  const std::int32_t send_start = NowSeconds(door);
  for (char c : line) {
    if (!SendPatiently(door, c, send_start, timeout)) return false;
    if (door.cfg.CharacterPacing > 0) door.machine.clock.WaitFineUnits(door.cfg.CharacterPacing);
  }
  return true;
}

// A response line the modem ended with CR: shown on the local screen without its line ends
// (an empty one not at all), and matched against the results.
ModemResult TakeResponseLine(Door& door, const std::string& response, ModemResult current) {
  std::string text;
  for (char ch : response)
    if (ch != '\r' && ch != '\n') text += ch;
  if (!text.empty()) {
    door.machine.screen.Print(text);
    door.machine.screen.NewLine();
  }
  return MatchResponse(text, current);
}

}  // namespace

ModemResult MatchResponse(std::string_view line, ModemResult current) {
  for (const auto& r : kResponses)
    if (line.find(r.text) != std::string_view::npos) return r.code;
  return current;
}

ModemResult ModemCommand(Door& door, std::string_view command, int timeout) {
  Machine& m = door.machine;
  m.clock.WaitTicks(3);
  m.serial.DiscardInput();
  if (!SendCommandLine(door, command, timeout)) return ResultPending;

  door.WaitStart = NowSeconds(door);
  ModemResult result = ResultPending;
  std::string response;
  bool escape = false;
  int elapsed = 0;
  do {
    if (m.serial.Available() > 0) {
      const int c = m.serial.ReadChar();
      if (c >= 0) response += static_cast<char>(c);
      if (c == '\r') {
        result = TakeResponseLine(door, response, result);
        response.clear();
      }
    }
    const auto key = m.keyboard.ReadKey();
    escape = key && key->ch == kEsc;
    elapsed = ElapsedSeconds(door, door.WaitStart);
  } while (result == ResultPending && elapsed < timeout && !escape);

  if (escape) result = ResultAborted;
  return result;
}

std::string ModemInitCommand(int speaker_mode) {
  std::string init = "AT&D3&C1Q0V1E0S7=50";
  if (speaker_mode != 0) init += "M1";
  return init;
}

}  // namespace cs
