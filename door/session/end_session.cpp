#include "door/session/end_session.h"

#include <string>

#include "door/base/colours.h"
#include "door/base/log_line.h"
#include "door/modem/modem.h"
#include "platform/files.h"
#include "platform/visible_text.h"

namespace cs {

namespace {

constexpr std::uint8_t kBar = 179;  // the box-drawing vertical line

// For the sysop only: the caller is still on line while the port settles.
void ShowSettleNotice(Door& door) {
  TextScreen& screen = door.machine.screen;
  const Attr frame{colour::DarkGrey, colour::LightGrey};
  const std::string text = " (LOCAL ONLY) Allowing port to settle (2-5 seconds . . .  .) ";
  const std::string bars(text.size() + 2, static_cast<char>(kBar));
  screen.WriteText(11, 9, bars, frame);
  screen.WriteText(12, 9, std::string(1, static_cast<char>(kBar)), frame);
  screen.WriteText(12, 10, text, Attr{colour::White, colour::Red});
  screen.WriteText(12, 10 + static_cast<int>(text.size()), std::string(1, static_cast<char>(kBar)),
                   frame);
  screen.WriteText(13, 9, bars, frame);
}

void ShowCredits(Door& door) {
  TextScreen& screen = door.machine.screen;
  screen.SetColour(colour::White, colour::Black);
  screen.ClearTextArea();
  screen.NewLine();
  screen.Print("  " + std::string(kNameVersion) + "  -  call-back verification for Remote Access");
  screen.NewLine();
  screen.NewLine();
  screen.SetColour(colour::LightGrey, colour::Black);
  screen.Print("  Serial ports through gensio; screen and keys through ncurses.");
  screen.NewLine();
  screen.SetCursor(23, 1);
}

}  // namespace

void EndSession(Door& door) {
  TextScreen& screen = door.machine.screen;
  screen.SetColour(colour::LightGrey, colour::Black);
  screen.ClearTextArea();

  if (!CarrierPresent(door)) {
    screen.SetColour(colour::Blink + colour::White, colour::Black);
    screen.ClearTextArea();
    screen.NewLine();
    screen.Print("Carrier has been lost! Going down.");
    screen.NewLine();
    // The sysop looks for this in the log, next to the session's other lines. When the door
    // hung up itself (long-distance success, failed verification) nothing was lost.
    if (!door.session.DoorHungUp)
      LogLine(door, "  CARRIER LOST! Abnormal exit at " + ClockTimeText(door) + ".");
    door.session.LocalMode = true;
    door.machine.clock.WaitSeconds(2);
  }

  if (!door.session.LocalMode) {
    ShowSettleNotice(door);
    door.machine.clock.WaitSeconds(2);
  }

  if (door.session.PortOpened) {
    door.machine.serial.Close();
    door.session.PortOpened = false;
  }

  ShowCredits(door);

  LogLine(door, ClockTimeText(door) + " " + ClockDateText(door) + " CS SESSION ENDS.");
  LogLine(door, " ");
  LogLine(door, " ");
}

}  // namespace cs
