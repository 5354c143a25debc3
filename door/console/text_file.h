#pragma once

#include <filesystem>

#include "door/base/door.h"

namespace cs {

// Sends the file unchanged to both screens, line by line in pieces of at most 1000 characters,
// and waits for ENTER (or 120 seconds without a key). Returns the status: -1 (end of file)
// when shown and answered, 1 on a time-out or a lost carrier, otherwise the error code of the
// failed open (2 no such file, 5 not readable; nothing shown, no wait) or read.
int ShowTextFile(Door& door, const std::filesystem::path& path);

}  // namespace cs
