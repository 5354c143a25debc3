#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/base/door.h"
#include "door/base/session_time.h"

namespace cs {

// Shows the prompt and waits for one of `allowed` (which then holds the key taken). `limit`
// is the inactivity limit in seconds (callers pass door.InactivityLimit). Sets `timed_out`
// when no allowed key came in time or the carrier dropped.
void PromptKey(Door& door, int fg, int bg, std::string_view prompt, std::string& allowed,
               int& limit, bool erase, bool& timed_out);

// Edits `field` in place (its length is the field's width). Row or column 0 mean the cursor
// position, written back. `exit_key` is 13, 27 or -1 (time-out or lost carrier). With `mask`
// every typed character is shown as an asterisk on both screens (secrets).
void InputLine(Door& door, std::string_view prompt, int prompt_attr, std::string& field,
               int field_attr, int& row, int& col, int char_set, int case_rule, bool erase,
               int& exit_key, bool mask = false);

}  // namespace cs
