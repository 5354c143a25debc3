#pragma once

#include <string>
#include <string_view>

#include "door/door.h"

namespace cs {

// Draws the status band on row 25, lets the sysop's armed hot keys act and enforces the time
// limit. Every wait loop of the prompts, text files, message windows and chat calls it on
// each pass.
void RefreshStatusLine(Door& door);

// A one-line message in a framed window on both screens; waits for one of `keys` (ENTER when
// empty) or for `limit` seconds. `keys` returns the key pressed.
void PopupMessage(Door& door, int window_attr, int text_fg, std::string_view message, int& limit,
                  std::string& keys, bool no_status);

}  // namespace cs
