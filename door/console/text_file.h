#pragma once

#include <filesystem>

#include "door/door.h"

namespace cs {

enum class TextFileStatus { Shown, Missing, TimedOut, CarrierLost };

// Sends the file unchanged to both screens and waits for ENTER (or the inactivity limit).
TextFileStatus ShowTextFile(Door& door, const std::filesystem::path& path);

}  // namespace cs
