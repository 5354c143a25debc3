#pragma once

#include <string>
#include <string_view>

#include "door/door.h"

namespace cs {

// Error code of ReadExitInfo when the file is there but cannot be read.
inline constexpr int kExitInfoAccess = 75;

// Where EXITINFO.BBS lies: the drop file's folder (everything up to its last \, / or :), upper
// case, with EXITINFO.BBS. For the usual DORINFOx.DEF this is the drop-file path with its last
// 12 characters replaced; a path with no folder gives EXITINFO.BBS in the door's folder.
std::string ExitInfoPath(std::string_view drop_file_path);

// Reads EXITINFO.BBS (the whole file: the 476-byte record and whatever the BBS stored after
// it) into door.exit_info. A missing or short file shows its report, waits 5 seconds and ends
// the session; a file that cannot be read returns kExitInfoAccess without a report. 0 is
// success.
int ReadExitInfo(Door& door);

// Writes the record back over EXITINFO.BBS, every byte after the record included, so the file
// keeps its length and everything the door does not change. The file is replaced whole and
// keeps its permissions. A failure leaves the old file, is logged, and returns false.
bool WriteExitInfo(Door& door);

}  // namespace cs
