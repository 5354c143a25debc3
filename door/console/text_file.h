#pragma once

#include <filesystem>

#include "door/base/door.h"

namespace cs {

// How showing a text file went.
enum class TextFileResult {
  Shown,        // shown to its end and answered with ENTER
  NoAnswer,     // a time-out or a lost carrier, while it was sent or while it waited
  NotFound,     // no such file: nothing shown, no wait
  NotReadable,  // it cannot be opened for reading: nothing shown, no wait
  ReadFault,    // a read failed part way (shown as an empty line), then answered with ENTER
};

// Sends the file unchanged to both screens, line by line in pieces of at most 1000 characters,
// and waits for ENTER (or 120 seconds without a key).
TextFileResult ShowTextFile(Door& door, const std::filesystem::path& path);

}  // namespace cs
