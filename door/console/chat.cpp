#include "door/console/chat.h"

#include <string>
#include <vector>

#include "door/base/colours.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

constexpr Colour kGreetingColour = colour::LightRed;
constexpr Colour kSysopColour = colour::LightCyan;
constexpr Colour kCallerColour = colour::Yellow;
constexpr int kWrapColumn = 78;     // a printable key typed here wraps the line
constexpr int kLastTabColumn = 72;  // a TAB moves on only from left of column 73

constexpr int kTab = 9;
constexpr int kCtrlX = 24;

struct Chat {
  Door& door;
  Colour colour = kCallerColour;
  std::string line;  // what has been typed on the current screen line

  TextScreen& screen() { return door.machine.screen; }

  // Erases `count` columns left of the cursor on both screens, the cursor following.
  void EraseLeft(int count) {
    std::string remote;
    for (int i = 0; i < count && screen().CursorCol() > 1; ++i) {
      const int row = screen().CursorRow();
      const int col = screen().CursorCol() - 1;
      screen().SetCursor(row, col);
      screen().Print(" ");
      screen().SetCursor(row, col);
      remote += "\b \b";
    }
    Transmit(door, remote);
  }

  void Backspace() {
    if (screen().CursorCol() <= 1) return;
    EraseLeft(1);
    if (!line.empty()) line.pop_back();
  }

  // The line is full: the word being typed, with the character just typed, moves to the
  // start of the next line. A line without a blank loses the character instead.
  void WrapWord(char typed) {
    line += typed;
    std::string carried;
    for (std::size_t i = line.size(); i-- > 0;) {
      if (line[i] != ' ') continue;
      carried = line.substr(i + 1);
      EraseLeft(static_cast<int>(carried.size()));
      if (!carried.empty()) break;
    }
    if (carried == " ") carried.clear();
    BlankLines(door, 1);
    if (!carried.empty()) SendText(door, colour, colour::Black, carried);
    line = carried;
  }

  // Handles one key; returns false when the chat is to end.
  bool Handle(int key, bool from_sysop) {
    const int col = screen().CursorCol();
    if (key == kBackspace) {
      Backspace();
    } else if (key == kTab) {
      if (col <= kLastTabColumn) {
        SendText(door, colour, colour::Black, "     ");
        line += "     ";
      }
    } else if (key == kEnter) {
      BlankLines(door, 2);
      line.clear();
    } else if (key == kCtrlX && from_sysop) {
      return false;
    } else if (key == kEsc && from_sysop) {
      BlankLines(door, line.empty() ? 1 : 2);
      SendLine(door, kCallerColour, colour::Black, "EXITING CHAT MODE.");
      door.machine.clock.WaitSeconds(3);
      return false;
    } else if (key >= 32 && key <= 127) {
      const char c = static_cast<char>(key);
      if (col >= kWrapColumn) {
        WrapWord(c);
      } else {
        SendText(door, colour, colour::Black, std::string(1, c));
        line += c;
      }
    }
    return true;
  }

  void CarrierLostNotice() {
    screen().SetColour(colour::Blink + colour::White, colour::Black);
    screen().NewLine();
    screen().Print("CARRIER HAS BEEN LOST!!");
    screen().NewLine();
    screen().NewLine();
    door.machine.clock.WaitSeconds(1);
  }

  void Run() {
    for (;;) {
      int key = -1;
      bool from_sysop = false;
      std::optional<Key> local = ReadLocalKey(door);
      if (local && local->extended()) local.reset();  // function and cursor keys count for nothing
      if (local) {
        key = local->ch;
        from_sysop = true;
        colour = kSysopColour;
      } else if (!door.session.LocalMode) {
        if (door.machine.serial.Available() > 0) key = door.machine.serial.ReadChar();
        colour = kCallerColour;
      }
      // Looked at before the key is handled: what comes down a line without a carrier is
      // the modem's own talk ("NO CARRIER"), not the caller's typing to be echoed.
      if (!CarrierPresent(door)) {
        CarrierLostNotice();
        return;
      }
      if (key >= 0 && !Handle(key, from_sysop)) return;
      RefreshStatusLine(door);
    }
  }
};

}  // namespace

void SysopChat(Door& door) {
  TextScreen& screen = door.machine.screen;
  const std::int32_t chat_start = NowSeconds(door);
  const int cursor_row = screen.CursorRow();
  const int cursor_col = screen.CursorCol();
  door.TimeRunning = false;

  // Rows 1 to 23 of both screens, to be given back afterwards.
  std::vector<Cell> saved;
  std::string repaint;
  MirrorRegion(door, {2, 4, 21, 79}, saved, repaint);

  screen.SetCursorVisible(true);
  ClearScreen(door, colour::LightGrey, colour::Black);
  SendLine(door, kGreetingColour, colour::Black,
           "Hello, " + door.drop.UserName + ", this is " + door.cfg.SysopName + "!");
  BlankLines(door, 1);

  Chat chat{door, kCallerColour, {}};
  chat.Run();

  if (CarrierPresent(door)) {
    ClearScreen(door, colour::White, colour::Black);
    screen.WriteRect({1, 1, 23, kScreenCols}, saved);
    if (!door.session.LocalMode) Transmit(door, repaint);
    GotoRowCol(door, cursor_row, cursor_col);
  } else {
    // The modem without a carrier reads what it gets as commands: only the sysop's screen
    // is given back, and the interrupted wait meets the lost carrier.
    screen.SetColour(colour::White, colour::Black);
    screen.ClearTextArea();
    screen.WriteRect({1, 1, 23, kScreenCols}, saved);
    screen.SetCursor(cursor_row, cursor_col);
  }
  door.WaitStart = NowSeconds(door);
  door.drop.SessionDeadline += ElapsedSeconds(door, chat_start);
  door.TimeRunning = true;
  screen.SetCursorVisible(false);
}

}  // namespace cs
