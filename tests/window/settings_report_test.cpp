/*
 * Checks what ShowSettingsLoadReport puts on a TextScreen for each way loading CS.CFG can go
 * wrong, for the door and for the editor: the rows of text, the beeps and the colour at chosen
 * cells. A result that can be used must leave the screen as it was and not beep.
 */
#include "window/settings_report.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace cs {
namespace {

// Trailing blanks are cut. On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to
// 0, so the row comes back empty.
std::string Row(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct ReportCase {
  std::string name;
  SettingsReader reader;
  SettingsLoad result;
  // Only the rows listed are compared. Rows below them are not checked.
  std::vector<std::string> screen;  // rows 1.. expected (trailing blanks ignored)
  int beeps;
  // Checks the heading colour and the colour just after it. In row 1 of the missing case, "UNABLE
  // TO LOCATE CS.CFG:" takes columns 1-24, so column 25 is the first light-grey cell after the
  // blinking heading.
  std::vector<std::array<int, 3>> attrs;  // row, column, attribute
};

TEST(SettingsLoadReport, ReportsTable) {
  const std::vector<std::string> read_error_door = {
      "", "AN ERROR HAS OCCURED: Error reading CS.CFG!", "", "This is a fatal error, going down.",
      "CS.CFG may be corrupted - recreate the file with CSCFG.EXE"};
  std::vector<std::string> read_error_editor = read_error_door;
  // The two readers share every line of the read-error text except the last.
  read_error_editor[4] = "CS.CFG may be corrupted - delete and recreate the file with CSCFG.EXE";
  const int blinking_white = Attr{Blinking(Colour::White), Colour::Black}.Byte();
  const int light_grey = Attr{Colour::LightGrey, Colour::Black}.Byte();
  const std::vector<ReportCase> cases = {
      {"door, missing",
       SettingsReader::Door,
       SettingsLoad::Missing,
       {"UNABLE TO LOCATE CS.CFG: This is a required file and is created by CSCFG.EXE", "",
        "Run CSCFG.EXE and make sure that this file is in the same directory",
        "as CS.EXE. If problems persist, see your manual for support numbers."},
       1,
       {{1, 1, blinking_white}, {1, 25, light_grey}}},
      {"door, read error",
       SettingsReader::Door,
       SettingsLoad::ReadError,
       read_error_door,
       0,
       {{2, 1, blinking_white}, {2, 23, light_grey}}},
      {"door, cannot be opened: told as a read error",
       SettingsReader::Door,
       SettingsLoad::OpenFailed,
       read_error_door,
       0,
       {}},
      {"editor, read error",
       SettingsReader::Editor,
       SettingsLoad::ReadError,
       read_error_editor,
       1,
       {}},
      {"editor, cannot be opened",
       SettingsReader::Editor,
       SettingsLoad::OpenFailed,
       {"Error opening CS.CFG."},
       0,
       {{1, 1, light_grey}}},
      {"editor, cannot create",
       SettingsReader::Editor,
       SettingsLoad::CreateFailed,
       {"Unable it init CS.CFG. Critical file error."},
       0,
       {{1, 1, light_grey}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    ShowSettingsLoadReport(screen, c.reader, c.result);
    for (std::size_t i = 0; i < c.screen.size(); ++i)
      EXPECT_EQ(Row(screen, static_cast<int>(i) + 1), c.screen[i]) << "row " << i + 1;
    EXPECT_EQ(screen.Beeps(), c.beeps);
    for (const auto& [row, col, attr] : c.attrs)
      EXPECT_EQ(screen.At(row, col).attr, attr) << "row " << row << " col " << col;
  }
}

TEST(SettingsLoadReport, AUsableLoadDrawsNothing) {
  for (const SettingsLoad result : {SettingsLoad::Loaded, SettingsLoad::Defaults}) {
    TextScreen screen;
    // SaveAll takes every cell, so any character or attribute the call wrote would make the
    // comparison fail.
    const std::vector<Cell> before = screen.SaveAll();
    ShowSettingsLoadReport(screen, SettingsReader::Editor, result);
    EXPECT_EQ(screen.SaveAll(), before);
    EXPECT_EQ(screen.Beeps(), 0);
  }
}

}  // namespace
}  // namespace cs
