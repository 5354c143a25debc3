#include "door/bbsfiles/exit_info.h"
#include "door/session/end_session.h"
#include "door/session/local_report.h"
#include "platform/files.h"

namespace cs {

namespace {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::filesystem::path ResolvedExitInfoPath(Door& door) {
  return ResolvePath(ExitInfoPath(door.cfg.DropFilePath), door.work_dir);
}

void ShowMissing(Door& door) {
  BeginFatalReport(door, true);
  ReportText(door, 31, "UNABLE TO LOCATE EXITINFO.BBS:");
  ReportLine(door, 7, " This is a required file and is created by RA.");
  door.machine.screen.NewLine();
  ReportLine(door, 7, "Run CSCFG.EXE and make sure that CS is looking in the same directory");
  ReportLine(door, 7, "as RA.EXE. If problems persist, see your manual for support numbers.");
}

void ShowReadError(Door& door) {
  BeginFatalReport(door, false);
  door.machine.screen.NewLine();
  ReportText(door, 31, "ERROR READING EXITINFO.BBS --- ");
  ReportLine(door, 7, "Terminal error. Going down.");
}

[[noreturn]] void EndAfterReport(Door& door) {
  CopyReportFromScreen(door);
  door.machine.clock.WaitSeconds(5);
  door.session.LocalMode = true;
  EndSession(door);
}

}  // namespace

std::string ExitInfoPath(std::string_view drop_file_path) {
  const std::size_t cut = drop_file_path.find_last_of("\\/:");
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : drop_file_path.substr(0, cut + 1);
  return UpperCase(folder) + "EXITINFO.BBS";
}

int ReadExitInfo(Door& door) {
  const auto path = ResolvedExitInfoPath(door);
  if (!FileExists(path)) {
    ShowMissing(door);
    EndAfterReport(door);
  }
  RemoveStaleTemporaries(path);
  // One byte past the limit tells a file that is too long from one that just fits.
  const auto bytes = ReadFileStart(path, kExitInfoReadLimit + 1);
  if (!bytes) return kExitInfoAccess;
  if (bytes->size() < ExitInfoRecord::kSize || bytes->size() > kExitInfoReadLimit) {
    ShowReadError(door);
    EndAfterReport(door);
  }
  door.exit_info.SetBytes(*bytes);
  return 0;
}

bool WriteExitInfo(Door& door) {
  const SaveResult saved = SaveWholeFile(ResolvedExitInfoPath(door), door.exit_info.Bytes());
  if (saved.ok) return true;
  LogLine(door, "  !!! Unable to write EXITINFO.BBS (" + saved.error +
                    ") - the caller's record was not updated. !!!");
  return false;
}

}  // namespace cs
