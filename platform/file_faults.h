#pragma once

#include <filesystem>
#include <functional>

namespace cs {

// A test-only seam in the whole-file save: the explorer makes the disk fail at a chosen step to
// see what the programs do with it. Unset (the normal case) it costs one test of an empty
// function per step. Programs never set it.
enum class SaveStep {
  WriteTemporary,  // the new bytes going to the temporary file
  Rename,          // the temporary renamed over the old file (the temporary is complete)
};

// Returns the error number the step fails with (ENOSPC, EIO, ...), or 0 to let it run. It may
// also throw, to stand for the machine stopping at that moment.
using SaveFault = std::function<int(SaveStep, const std::filesystem::path&)>;

// Installs `fault` for this thread until it is replaced or cleared (an empty function).
void SetSaveFault(SaveFault fault);
// What the installed fault says for the step (0 when none is installed).
int SaveFaultAt(SaveStep step, const std::filesystem::path& path);

}  // namespace cs
