#pragma once

#include <filesystem>

#include "door/door.h"

namespace cs {

// Sends the file unchanged to both screens and waits for ENTER (or the inactivity limit).
// Returns the status: 0 shown and answered, 1 time-out or lost carrier, otherwise the error
// code of the failed open or read.
int ShowTextFile(Door& door, const std::filesystem::path& path);

}  // namespace cs
