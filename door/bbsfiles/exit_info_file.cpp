/*
 * Locates EXITINFO.BBS beside the drop file and reads it whole into an ExitInfoRecord, with a
 * status for each way the read can fail. It also writes the record's bytes back whole.
 */
#include "door/bbsfiles/exit_info.h"
#include "platform/ascii_text.h"
#include "platform/files.h"

namespace cs {

std::string ExitInfoPath(std::string_view drop_file_path) {
  const std::size_t cut = drop_file_path.find_last_of("\\/:");
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : drop_file_path.substr(0, cut + 1);
  // Only the folder is upper-cased: "c:\bbs\DORINFO1.DEF" gives "C:\BBS\EXITINFO.BBS".
  return UpperCase(folder) + "EXITINFO.BBS";
}

ExitInfoFile ReadExitInfoFile(const std::filesystem::path& path) {
  ExitInfoFile out;
  if (!FileExists(path)) return out;
  // One byte past the limit tells a file that is too long from one that just fits.
  const auto bytes = ReadFileStart(path, kExitInfoReadLimit + 1);
  if (!bytes) {
    out.status = ExitInfoRead::Unreadable;
    return out;
  }
  // A file of exactly kExitInfoReadLimit bytes is still read; one more byte makes it TooLong.
  if (bytes->size() < ExitInfoRecord::kSize || bytes->size() > kExitInfoReadLimit) {
    out.status = bytes->size() > kExitInfoReadLimit ? ExitInfoRead::TooLong : ExitInfoRead::Short;
    return out;
  }
  out.record.SetBytes(*bytes);
  out.status = ExitInfoRead::Read;
  return out;
}

FileSaveResult WriteExitInfoFile(const std::filesystem::path& path, const ExitInfoRecord& record) {
  return SaveWholeFile(path, record.Bytes());
}

}  // namespace cs
