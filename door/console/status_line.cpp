#include "door/console/status_line.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "door/base/colours.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/console/hot_keys.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/modem/modem.h"
#include "window/direct_screen.h"
#include "window/window.h"

namespace cs {

namespace {

constexpr Attr kBandAttr{colour::Black, colour::LightGrey};
constexpr int kBandWidth = 80;
constexpr Attr kMessageWindowAttr{colour::Yellow, colour::Blue};
constexpr Fore kMessageFore = colour::Blink + colour::White;

// A number as the band shows it: a leading blank, or the minus sign in its place.
std::string SignedNumber(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

// "hh:mm:ss" as seconds after midnight, or -1 when the text is not a time.
double ParseClockTime(const std::string& text) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d", &h, &m, &s) != 3) return -1;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  return h * 3600.0 + m * 60.0 + s;
}

// The time of day with its fraction, on the deadline's scale. Midnight is noticed as the time
// of day running backwards by more than half a day since it was last seen; the first look
// compares with the door's start time, so a session that starts before midnight and first
// refreshes after it is still counted right.
double SessionTime(Door& door) {
  StatusState& st = door.status;
  const double tod = door.machine.clock.TimeOfDay();
  if (st.last_time_of_day < 0) {
    const double start = ParseClockTime(door.session.StartTime);
    st.last_time_of_day = start >= 0 ? start : tod;
  }
  if (tod + kSecondsPerDay / 2.0 < st.last_time_of_day) st.day_offset += kSecondsPerDay;
  st.last_time_of_day = tod;
  return tod + st.day_offset;
}

std::string BuildStatusText(Door& door, std::int32_t now) {
  const SessionState& s = door.session;
  std::string text = std::string(kNameVersion) + "  ";
  text += "User - " + door.drop.UserName + "  ";
  text += "SecLvl - " + door.drop.UserSecurity + "  ";
  if (s.LocalMode) {
    text += "LOCAL  ";
  } else if (s.PortSpeed == 38000 && s.ConnectSpeed == s.PortSpeed) {
    text += "Baud - 38k  ";
  } else {
    text += "Baud -" + SignedNumber(s.ConnectSpeed) + "  ";
  }
  text += "Entered: " + s.StartTime.substr(0, 5) + "  ";
  if (door.TimeRunning)
    text += "Min left:" + SignedNumber((door.drop.SessionDeadline - now) / 60) + "  ";
  else
    text += "TIME SUSPENDED  ";
  text += "Thanks for using ";
  return text;
}

// 80 characters of the text seen as a ring, from the 1-based position on.
std::string RingBand(const std::string& text, int position) {
  std::string band;
  if (text.empty()) return std::string(kBandWidth, ' ');
  std::size_t i = static_cast<std::size_t>(position - 1) % text.size();
  while (band.size() < kBandWidth) {
    band += text[i];
    i = (i + 1) % text.size();
  }
  return band;
}

void RebuildBand(Door& door, double now) {
  StatusState& st = door.status;
  st.text = BuildStatusText(door, static_cast<std::int32_t>(std::lround(now)));
  ++st.scroll;
  if (st.scroll > static_cast<int>(st.text.size())) st.scroll = 1;
  st.band = RingBand(st.text, st.scroll);
  st.last_rebuild = static_cast<std::int32_t>(std::lround(now));
}

void EnforceTimeLimit(Door& door) {
  StatusState& st = door.status;
  if (door.drop.SessionDeadline <= st.now && !st.expiry_handled) {
    st.expiry_handled = true;
    door.InactivityLimit = 10;
    PopupMessage(door, kMessageWindowAttr, kMessageFore, "Your time for the day has expired.",
                 kWaitInactivityLimit, "\r ", BandDuringWait::Still);
    LogLine(door, "  User's time limit has expired.");
    // Before the call-back the caller goes back to the BBS still connected; after it the
    // line is dropped and the waiting code's next carrier test ends the session.
    if (!door.session.CallBackStarted) throw SessionStop{};
    HangUp(door, door.cfg.HangupMethod);
    return;
  }
  if (door.drop.SessionDeadline - st.now <= 120 && !st.warning_shown) {
    st.warning_shown = true;
    PopupMessage(door, kMessageWindowAttr, kMessageFore, "Less than 2 minutes left. Hurry up!",
                 PopupWaitSeconds(15), "\r", BandDuringWait::Refreshed);
  }
}

// Disarms the hot keys when the refresh ends while the time runs, on every way out.
struct DisarmAtEnd {
  Door& door;
  ~DisarmAtEnd() {
    if (door.TimeRunning) DisarmHotKeys(door);
  }
};

// The message window's wait from door.WaitStart: the key pressed among `keys` (a key on the
// last pass still counts), or nothing once the wait has run out. A lost carrier ends the
// session.
std::optional<char> WaitForPopupKey(Door& door, PopupWait wait, std::string_view keys,
                                    BandDuringWait band) {
  for (;;) {
    int key = 0;
    if (const std::optional<Key> local_key = ReadLocalKey(door)) {
      if (!local_key->extended()) key = local_key->ch;
    } else if (!door.session.LocalMode) {
      if (door.machine.serial.Available() > 0) key = door.machine.serial.ReadChar();
      if (!CarrierPresent(door)) throw SessionStop{};
    }
    const int limit = wait.seconds.value_or(door.InactivityLimit);
    const bool last_pass = ElapsedSeconds(door, door.WaitStart) >= limit;
    if (band == BandDuringWait::Refreshed) RefreshStatusLine(door);
    if (key > 0 && keys.find(static_cast<char>(key)) != std::string_view::npos)
      return static_cast<char>(key);
    if (last_pass) return std::nullopt;
  }
}

}  // namespace

std::int32_t SessionSeconds(Door& door) {
  return static_cast<std::int32_t>(std::lround(SessionTime(door)));
}

void RefreshStatusLine(Door& door) {
  StatusState& st = door.status;
  DisarmAtEnd disarm{door};
  if (door.TimeRunning) {
    ArmHotKeys(door);
    door.machine.clock.WaitNextTick();
  }
  ServiceHotKeys(door);

  const double now = SessionTime(door);
  if (st.band.empty() || now - st.last_rebuild > 1) RebuildBand(door, now);
  DirectWrite(door.machine, kScreenRows, 1, st.band, kBandAttr, door.session.FastWrite);
  st.now = static_cast<std::int32_t>(std::lround(now));

  if (door.TimeRunning) EnforceTimeLimit(door);
}

std::optional<char> PopupMessage(Door& door, Attr window_attr, Fore text_fg,
                                 std::string_view message, PopupWait wait, std::string_view keys,
                                 BandDuringWait band) {
  TextScreen& screen = door.machine.screen;
  const int cursor_row = screen.CursorRow();
  const int cursor_col = screen.CursorCol();
  if (message.size() > 70) return std::nullopt;

  const int width = static_cast<int>(message.size()) + 2;
  const int left = (kScreenCols - width) / 2;
  const int right = left + width - 1;
  std::vector<Cell> before;
  std::string before_text;
  MirrorRegion(door, {11, left, 11, right}, before, before_text);

  const bool local = door.session.LocalMode;
  MakeWindow(door.machine, {.Interior = {11, left, 11, right},
                            .Look = {.Border = BorderStyle::DoubleTopBottom,
                                     .Frame = window_attr,
                                     .Shadow = {.style = ShadowStyle::DarkLowerLeft},
                                     .TitleColour = std::nullopt,
                                     .ExplodeDelay = local ? Exploding(800) : kOpenAtOnce},
                            .Title = "",
                            .VideoPage = 0,
                            .FastWrite = door.session.FastWrite});
  DirectWrite(door.machine, 11, left + 1, message, Attr{text_fg, window_attr.back},
              door.session.FastWrite);
  if (!local) {
    std::vector<Cell> drawn;
    std::string drawn_text;
    MirrorRegion(door, {11, left, 11, right}, drawn, drawn_text);
    Transmit(door, drawn_text);
    door.machine.serial.DiscardInput();
  }
  door.WaitStart = NowSeconds(door);
  if (keys.empty()) keys = "\r";

  const std::optional<char> pressed = WaitForPopupKey(door, wait, keys, band);

  screen.WriteRect({10, left - 3, 13, right + 1}, before);
  if (!door.session.LocalMode) Transmit(door, before_text);
  GotoRowCol(door, cursor_row, cursor_col);
  return pressed;
}

}  // namespace cs
