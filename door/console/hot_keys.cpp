#include "door/console/hot_keys.h"

#include <string>

#include "door/base/colours.h"
#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/console/chat.h"
#include "door/console/input.h"
#include "door/console/status_line.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

// Alt-H: break the connection; whatever wait was running meets the lost carrier at its next
// test and ends the session through the carrier-lost path.
void HangUpKey(Door& door) {
  if (door.session.LocalMode) return;
  TextScreen& screen = door.machine.screen;
  do {
    screen.SetColour(colour::LightGrey, colour::Black);
    screen.ClearTextArea();
    ShowLocal(door, "Hanging up.");
    HangUp(door, door.cfg.HangupMethod);
    door.machine.clock.WaitSeconds(1);
  } while (CarrierPresent(door));
  LogLine(door, "  Operator terminated connection from console.");
}

void AddMinuteKey(Door& door) { door.drop.SessionDeadline += 60; }
void SubtractMinuteKey(Door& door) { door.drop.SessionDeadline -= 60; }

// Alt-X: asks the sysop, on the local screen only, whether to send the caller back.
void ReturnToBbsKey(Door& door) {
  const bool made_local = !door.session.LocalMode;
  door.session.LocalMode = true;  // the caller sees and hears nothing of the question
  door.status.local_for_question = made_local;
  TextScreen& screen = door.machine.screen;
  const int row = screen.CursorRow();
  const int col = screen.CursorCol();
  screen.SetCursor(24, 1);

  door.InactivityLimit = 180;
  const std::optional<char> answer = PromptKey(
      door, colour::White, colour::Black, "Return user to BBS? (N/y):", "YyNn\r", PromptEnd::Erase);
  door.status.local_for_question = false;
  if (made_local) door.session.LocalMode = false;

  if (answer && (*answer == 'Y' || *answer == 'y')) {
    LogLine(door, "  Operator terminated session from console.");
    throw SessionStop{};
  }
  screen.SetCursor(row, col);
}

struct HotKey {
  int scan;
  void (*action)(Door&);
};

const HotKey kHotKeys[] = {
    {kScanAltC, SysopChat},         {kScanAltH, HangUpKey},      {kScanAltA, AddMinuteKey},
    {kScanAltS, SubtractMinuteKey}, {kScanAltX, ReturnToBbsKey},
};

int HotKeyIndex(const Key& key) {
  if (!key.extended()) return -1;
  for (int i = 0; i < static_cast<int>(std::size(kHotKeys)); ++i)
    if (kHotKeys[i].scan == key.scan) return i;
  return -1;
}

// While a hot key acts during the return question, the session is on line again: a chat
// then talks to the caller and ends when he hangs up, and Alt-H can hang up.
struct OnLineForAction {
  explicit OnLineForAction(Door& d) : door(d), lent(d.status.local_for_question) {
    if (!lent) return;
    door.status.local_for_question = false;
    door.session.LocalMode = false;
  }
  ~OnLineForAction() {
    if (!lent) return;
    door.status.local_for_question = true;
    door.session.LocalMode = true;
  }
  OnLineForAction(const OnLineForAction&) = delete;
  OnLineForAction& operator=(const OnLineForAction&) = delete;
  Door& door;
  bool lent;
};

void RunHotKey(Door& door, int index) {
  StatusState& st = door.status;
  const unsigned bit = 1u << index;
  do {
    st.hot_keys_pending &= ~bit;
    st.hot_keys_running |= bit;
    try {
      OnLineForAction on_line(door);
      kHotKeys[index].action(door);
    } catch (...) {
      st.hot_keys_running &= ~bit;
      throw;
    }
    st.hot_keys_running &= ~bit;
  } while ((st.hot_keys_pending & bit) && st.hot_keys_armed);
}

}  // namespace

void ArmHotKeys(Door& door) { door.status.hot_keys_armed = true; }

void DisarmHotKeys(Door& door) {
  door.status.hot_keys_armed = false;
  door.status.hot_keys_pending = 0;
}

namespace {

// The trap: an armed hot key is taken and acts (or, while its own action runs, is
// remembered). Returns false for any other key, which the reader keeps.
bool TrapHotKey(Door& door, const Key& key) {
  if (!door.status.hot_keys_armed) return false;
  const int index = HotKeyIndex(key);
  if (index < 0) return false;
  if (door.status.hot_keys_running & (1u << index))
    door.status.hot_keys_pending |= 1u << index;
  else
    RunHotKey(door, index);
  return true;
}

}  // namespace

void ServiceHotKeys(Door& door) {
  Keyboard& keyboard = door.machine.keyboard;
  while (door.status.hot_keys_armed) {
    const std::optional<Key> head = keyboard.PeekKey();
    if (!head || HotKeyIndex(*head) < 0) return;
    keyboard.ReadKey();
    TrapHotKey(door, *head);
  }
}

std::optional<Key> ReadLocalKey(Door& door) {
  ServiceHotKeys(door);
  // A key that arrives while the read waits for one is trapped all the same.
  std::optional<Key> key = door.machine.keyboard.ReadKey();
  if (key && TrapHotKey(door, *key)) return std::nullopt;
  return key;
}

std::optional<Key> ReadWaitKey(Door& door) {
  if (door.status.hot_keys_armed || !door.TimeRunning) return ReadLocalKey(door);
  // On the PC the keys are armed through nearly all of a wait loop's pass (the refresh waits
  // for the clock tick with them armed), so a hot key pressed during a prompt acts. Our
  // keyboard read itself may wait for a key, so it is armed for that moment too.
  ArmHotKeys(door);
  try {
    std::optional<Key> key = ReadLocalKey(door);
    DisarmHotKeys(door);
    return key;
  } catch (...) {
    DisarmHotKeys(door);
    throw;
  }
}

}  // namespace cs
