#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "door/base/exit_info_record.h"
#include "platform/files.h"

namespace cs {

// Where EXITINFO.BBS lies: the drop file's folder (everything up to its last \, / or :), upper
// case, with EXITINFO.BBS. For the usual DORINFOx.DEF this is the drop-file path with its last
// 12 characters replaced; a path with no folder gives EXITINFO.BBS in the door's folder.
std::string ExitInfoPath(std::string_view drop_file_path);

// How reading EXITINFO.BBS went.
enum class ExitInfoRead {
  Read,        // the record (and whatever the BBS stored after it) is in `record`
  Missing,     // no such file
  Unreadable,  // the file is there but could not be read
  Short,       // fewer bytes than one record
  TooLong,     // far more bytes than any record (more than kExitInfoReadLimit)
};

// The longest EXITINFO.BBS taken as a record: the known forms are a few kilobytes, so a file
// far larger than this is damaged (or not a record at all) and is never taken into memory.
inline constexpr std::size_t kExitInfoReadLimit = std::size_t{64} * 1024;
struct ExitInfoFile {
  ExitInfoRead status = ExitInfoRead::Missing;
  ExitInfoRecord record;
};

// Reads the whole file: the 476-byte record and whatever the BBS stored after it.
ExitInfoFile ReadExitInfoFile(const std::filesystem::path& path);

// Writes the record back over the file, every byte after the record included, so the file
// keeps its length and everything the door does not change. The file is saved whole (see
// SaveWholeFile: through a symbolic link, keeping owner, group and permissions, in place when
// it cannot be replaced); a failure leaves the old file as it was and says why.
FileSaveResult WriteExitInfoFile(const std::filesystem::path& path, const ExitInfoRecord& record);

}  // namespace cs
