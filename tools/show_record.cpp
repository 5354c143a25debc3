// cs-show-record: prints the fields of an EXITINFO.BBS that the door reads and changes, side
// by side for two files (before and after a session) or alone for one.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "door/bbsfiles/exit_info.h"
#include "platform/command_line.h"
#include "platform/files.h"

namespace {

// Builds four groups of eight characters, one per flag set from 1 to 4, separated by spaces: X for
// a set bit, - for a clear one, lowest bit first; a set holding 5 gives X-X-----.
std::string Flags(const cs::ExitInfoRecord& rec) {
  std::string out;
  for (int set = 1; set <= 4; ++set) {
    if (set > 1) out += ' ';
    for (int bit = 0; bit < 8; ++bit) out += (rec.Flags(set) >> bit) & 1 ? 'X' : '-';
  }
  return out;
}

// The rows come in a fixed order and main pairs the two files' rows by index, so both columns must
// come from this function. size is the length read, which may exceed the record size.
std::vector<std::pair<std::string, std::string>> Fields(const cs::ExitInfoRecord& rec,
                                                        std::size_t size) {
  return {{"Data phone", rec.DataPhone()},
          {"Voice phone", rec.VoicePhone()},
          {"Security level", std::to_string(rec.SecurityLevel())},
          {"Flags (sets 1-4, flag 1 first)", Flags(rec)},
          {"Screen length", std::to_string(rec.ScreenLength())},
          {"File size", std::to_string(size) + " bytes"}};
}

constexpr const char* kUsage =
    "usage: cs-show-record EXITINFO.BBS [EXITINFO-AFTER.BBS]\n"
    "Shows the fields of an EXITINFO.BBS that the door reads and changes (phone numbers,\n"
    "security level, flags, screen length, size), side by side for two files.\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered with exit 0 before the argument count is checked.
  if (cs::AnswerStandardOptions(argc, argv, "cs-show-record", kUsage)) return 0;
  const std::string name = cs::ProgramName(argv[0], "cs-show-record");
  // A wrong argument count exits with 2, keeping 1 for file errors.
  if (argc < 2 || argc > 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> columns;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    // Passing ec keeps these checks from throwing; a failed check counts as not a regular file,
    // and an existing path such as a directory is reported as not a file.
    if (!std::filesystem::is_regular_file(argv[i], ec)) {
      std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), argv[i],
                   std::filesystem::exists(argv[i], ec) ? "not a file" : "no such file");
      return 1;
    }
    const auto bytes = cs::ReadWholeFile(argv[i]);
    if (!bytes) {
      std::fprintf(stderr, "%s: cannot read %s: %s\n", name.c_str(), argv[i], std::strerror(errno));
      return 1;
    }
    // Only short files are rejected; a longer one is read as a record and its full length shows in
    // the size row.
    if (bytes->size() < cs::ExitInfoRecord::kSize) {
      std::fprintf(stderr, "%s: %s is not an EXITINFO.BBS (%zu bytes; one holds at least %zu)\n",
                   name.c_str(), argv[i], bytes->size(), cs::ExitInfoRecord::kSize);
      return 1;
    }
    cs::ExitInfoRecord rec;
    rec.SetBytes(*bytes);
    columns.push_back(Fields(rec, bytes->size()));
  }
  if (columns.size() == 2) std::printf("%-32s %-36s %s\n", "", "before", "after");
  // columns[0] exists here, since every argument either added a column or returned.
  for (std::size_t row = 0; row < columns[0].size(); ++row) {
    std::printf("%-32s %-36s", columns[0][row].first.c_str(), columns[0][row].second.c_str());
    if (columns.size() == 2) {
      const std::string& after = columns[1][row].second;
      // Rows are compared as printed text, so any difference in the shown value marks the row
      // changed.
      std::printf(" %s%s", after.c_str(), after != columns[0][row].second ? "   <- changed" : "");
    }
    std::printf("\n");
  }
  return 0;
}
