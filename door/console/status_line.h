#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/base/door.h"
#include "platform/keyboard.h"

namespace cs {

// Draws the status band on row 25, lets the sysop's armed hot keys act and enforces the time
// limit. Every wait loop of the prompts, text files, message windows and chat calls it on
// each pass.
void RefreshStatusLine(Door& door);

// How long a message window waits: a fixed number of seconds, or the inactivity limit in
// force, read as the wait goes on (a hot key's own prompt during the wait may change it).
struct PopupWait {
  std::optional<int> seconds;
};
inline constexpr PopupWait kWaitInactivityLimit{};
constexpr PopupWait PopupWaitSeconds(int seconds) { return {seconds}; }

// Whether the status band goes on being refreshed (with the hot keys and the time limit it
// serves) while a message window waits.
enum class BandDuringWait { Refreshed, Still };

// A one-line message in a framed window on both screens; waits for one of `keys` (ENTER when
// empty) or until the wait runs out. Returns the key pressed, nothing when the wait ran out.
std::optional<char> PopupMessage(Door& door, Attr window_attr, Fore text_fg,
                                 std::string_view message, PopupWait wait, std::string_view keys,
                                 BandDuringWait band);

// The time of day in whole seconds on the scale of SessionDeadline (seconds after the midnight
// before the door started): 86400 is added once midnight has passed.
std::int32_t SessionSeconds(Door& door);

// Reads the local keyboard for a wait that may run while the hot keys are armed (chat, the
// message windows, prompts opened by a hot key): an armed hot key waiting at the head of the
// queue acts first, so it never reaches the wait as an ordinary key. Outside the armed
// moments this is a plain read.
std::optional<Key> ReadLocalKey(Door& door);

// The keyboard read of the caller's wait loops (prompts, the text-file wait): while the
// caller's time runs, a hot key pressed during the read acts as it would during the status
// refresh, instead of reaching the wait as an ordinary key.
std::optional<Key> ReadWaitKey(Door& door);

}  // namespace cs
