#pragma once

#include "door/base/door.h"
#include "door/bbsfiles/drop_file.h"
#include "door/bbsfiles/exit_info.h"
#include "door/bbsfiles/user_base.h"

namespace cs {

// The BBS's files as the session reads and writes them: each file's failure becomes the
// sysop's report on the local screen and, where the door cannot go on, the end of the session.

// Writes why the session cannot go on to cs.log, in the door's "!!! ... !!!" form, so that the
// log tells the reason beside the session's end line, whoever reads it later.
void LogWhySessionEnds(Door& door, const std::string& why);

// How reading the drop file went.
enum class DropFileResult {
  Read,      // door.drop holds what the session needs
  NotFound,  // no DORINFO in the path, or no readable file
  Short,     // one of lines 1..11 is missing
};

// Reads the drop file named by DropFilePath (upper-cased in the working settings first) into
// door.drop and sets LocalMode for a caller at speed 0. Only a path without DORINFO or a
// missing file shows a report (and waits 3 seconds).
DropFileResult ReadDropFile(Door& door);

// How reading EXITINFO.BBS went, when the session goes on to hear it.
enum class ExitInfoResult {
  Read,      // door.exit_info holds the record
  NoAccess,  // the file is there but cannot be read (no report shown)
};

// Reads EXITINFO.BBS (the whole file: the 476-byte record and whatever the BBS stored after
// it) into door.exit_info. A missing file, a short one or one far longer than any record shows
// its report, waits 5 seconds and ends the session; a file that cannot be read returns
// NoAccess without a report. Temporaries left beside it by an earlier run that was killed
// while saving the record are removed first.
ExitInfoResult ReadExitInfo(Door& door);

// Writes the record back over EXITINFO.BBS, every byte after the record included, so the file
// keeps its length and everything the door does not change (see WriteExitInfoFile). A failure
// leaves the old file, is logged with its reason, and returns false: the callers then tell the
// sysop and the caller that nothing was saved.
bool WriteExitInfo(Door& door);

// A user base the door cannot work without (missing, or a failed read): the sysop's report,
// then the end. Any other result returns.
void ReportUserBaseFailure(Door& door, UserBaseScan scan);

}  // namespace cs
