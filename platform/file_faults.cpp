/*
 * Keeps one fault per thread, which SaveFaultAt consults at each save step; an empty fault answers
 * 0.
 */
#include "platform/file_faults.h"

namespace cs {

namespace {
thread_local SaveFault installed;
}  // namespace

void SetSaveFault(SaveFault fault) { installed = std::move(fault); }

int SaveFaultAt(SaveStep step, const std::filesystem::path& path) {
  return installed ? installed(step, path) : 0;
}

}  // namespace cs
