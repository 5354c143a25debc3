#include "config/settings_file.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/settings_bytes.h"
#include "tests/support/temp_folder.h"

namespace cs {
namespace {

using testing::CfgBytes;
using testing::TempFolder;

std::string Lines(int from, int to) {  // "L<from>\r\n" .. "L<to>\r\n"
  std::string out;
  for (int i = from; i <= to; ++i) out += "L" + std::to_string(i) + "\r\n";
  return out;
}

struct ParseCase {
  std::string name;
  std::string bytes;
  int error_line;
  std::map<int, std::string> values;  // line number -> value expected
};

TEST(SettingsParse, ReadWindowTable) {
  const std::string l44(44, 'a'), l45(45, 'b');
  const std::vector<ParseCase> cases = {
      {"33 lines", Lines(1, 33), 0, {{1, "L1"}, {17, "L17"}, {33, "L33"}}},
      {"last line without line end", Lines(1, 32) + "L33", 0, {{32, "L32"}, {33, "L33"}}},
      {"32 lines: empty 33rd", Lines(1, 32), 0, {{32, "L32"}, {33, ""}}},
      {"31 lines: line 32 meets the end", Lines(1, 31), 32, {{31, "L31"}}},
      {"empty file", "", 1, {}},
      {"lines after the 33rd ignored", Lines(1, 40), 0, {{33, "L33"}}},
      {"blanks belong to the value", " 1 \r\n" + Lines(2, 33), 0, {{1, " 1 "}}},
      {"empty line is an empty value", "\r\n" + Lines(2, 33), 0, {{1, ""}, {2, "L2"}}},
      {"lone CR stays in the value", "a\rb\r\n" + Lines(2, 33), 0, {{1, "a\rb"}, {2, "L2"}}},
      {"44 characters keep the CR; next value starts with LF",
       l44 + "\r\n" + Lines(2, 33),
       0,
       {{1, l44 + "\r"}, {2, "\nL2"}, {3, "L3"}, {33, "L33"}}},
      {"45 characters spill into the next value",
       l45 + "xy\r\n" + Lines(2, 33),
       0,
       {{1, l45}, {2, "xy"}, {3, "L2"}, {33, "L32"}}},
      {"43 characters are a line",
       std::string(43, 'c') + "\r\n" + Lines(2, 33),
       0,
       {{1, std::string(43, 'c')}, {2, "L2"}}},
      {"Ctrl-Z after 32 lines gives an empty 33rd", Lines(1, 32) + "\x1a", 0, {{33, ""}}},
      {"Ctrl-Z in place of line 5 ends the file", Lines(1, 4) + "\x1a", 5, {{4, "L4"}, {5, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedSettings parsed = ParseSettings(c.bytes);
    EXPECT_EQ(parsed.error_line, c.error_line);
    for (const auto& [line, value] : c.values)
      EXPECT_EQ(parsed.settings.values[static_cast<std::size_t>(line - 1)], value)
          << "line " << line;
  }
}

TEST(SettingsParse, DefaultsRoundTrip) {
  const Settings defaults = Settings::Defaults();
  const std::string bytes = FormatSettings(defaults);
  EXPECT_EQ(bytes.substr(0, 11), "Your Name\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "0\r\n");
  const ParsedSettings parsed = ParseSettings(bytes);
  EXPECT_EQ(parsed.error_line, 0);
  EXPECT_EQ(parsed.settings.values, defaults.values);
}

struct LoadCase {
  std::string name;
  SettingsReader reader;
  std::function<void(const TempFolder&)> prepare;
  SettingsLoad result;
  std::vector<std::string> screen;  // rows 1.. expected (trailing blanks ignored)
  int beeps;
  std::vector<std::array<int, 3>> attrs;  // row, column, attribute
};

std::string Row(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(SettingsLoad, ReportsTable) {
  const auto missing = [](const TempFolder&) {};
  const auto directory = [](const TempFolder& f) {
    std::filesystem::create_directory(f / "cs.cfg");
  };
  const auto short_file = [](const TempFolder& f) { f.Write("CS.CFG", Lines(1, 31)); };
  const std::vector<std::string> read_error_door = {
      "", "AN ERROR HAS OCCURED: Error reading CS.CFG!", "", "This is a fatal error, going down.",
      "CS.CFG may be corrupted - recreate the file with CSCFG.EXE"};
  std::vector<std::string> read_error_editor = read_error_door;
  read_error_editor[4] = "CS.CFG may be corrupted - delete and recreate the file with CSCFG.EXE";
  const std::vector<LoadCase> cases = {
      {"door, missing",
       SettingsReader::Door,
       missing,
       SettingsLoad::Missing,
       {"UNABLE TO LOCATE CS.CFG: This is a required file and is created by CSCFG.EXE", "",
        "Run CSCFG.EXE and make sure that this file is in the same directory",
        "as CS.EXE. If problems persist, see your manual for support numbers."},
       1,
       {{1, 1, MakeAttr(31, 0)}, {1, 25, MakeAttr(7, 0)}}},
      {"door, 31 lines",
       SettingsReader::Door,
       short_file,
       SettingsLoad::ReadError,
       read_error_door,
       0,
       {{2, 1, MakeAttr(31, 0)}, {2, 23, MakeAttr(7, 0)}}},
      {"door, cannot be opened",
       SettingsReader::Door,
       directory,
       SettingsLoad::OpenFailed,
       read_error_door,
       0,
       {}},
      {"editor, 31 lines",
       SettingsReader::Editor,
       short_file,
       SettingsLoad::ReadError,
       read_error_editor,
       1,
       {}},
      {"editor, cannot be opened",
       SettingsReader::Editor,
       directory,
       SettingsLoad::OpenFailed,
       {"Error opening CS.CFG."},
       0,
       {{1, 1, MakeAttr(7, 0)}}},
      {"editor, link to nothing",
       SettingsReader::Editor,
       [](const TempFolder& f) { std::filesystem::create_symlink("gone.cfg", f / "CS.CFG"); },
       SettingsLoad::OpenFailed,
       {"Error opening CS.CFG."},
       0,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder);
    TextScreen screen;
    Settings settings;
    EXPECT_EQ(LoadSettings(c.reader, screen, folder.path(), settings), c.result);
    EXPECT_FALSE(SettingsUsable(c.result));
    for (std::size_t i = 0; i < c.screen.size(); ++i)
      EXPECT_EQ(Row(screen, static_cast<int>(i) + 1), c.screen[i]) << "row " << i + 1;
    EXPECT_EQ(screen.Beeps(), c.beeps);
    for (const auto& [row, col, attr] : c.attrs)
      EXPECT_EQ(screen.At(row, col).attr, attr) << "row " << row << " col " << col;
  }
}

TEST(SettingsLoad, EditorStartsFromDefaultsAndLeavesTheFileToTheFirstSave) {
  TempFolder folder;
  TextScreen screen;
  Settings settings;
  EXPECT_EQ(LoadSettings(SettingsReader::Editor, screen, folder.path(), settings),
            SettingsLoad::Defaults);
  EXPECT_EQ(settings.values, Settings::Defaults().values);
  // Nothing is written before a save, so leaving without one leaves no empty CS.CFG behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(SettingsLoad, EditorReportsAFileItCannotCreate) {
  TempFolder folder;
  TextScreen screen;
  Settings settings;
  // A folder that does not exist stands for one the editor may not write into.
  EXPECT_EQ(LoadSettings(SettingsReader::Editor, screen, folder / "gone", settings),
            SettingsLoad::CreateFailed);
  EXPECT_EQ(Row(screen, 1), "Unable it init CS.CFG. Critical file error.");
}

TEST(SettingsLoad, FindsTheFileWithoutRegardToCaseAndNeverChangesIt) {
  const std::vector<std::pair<std::string, SettingsLoad>> fixtures = {
      {CfgBytes(Settings::Defaults()), SettingsLoad::Loaded},
      {Lines(1, 10), SettingsLoad::ReadError},
      {std::string("\x00\xff\x1a\r", 4), SettingsLoad::ReadError},
      // Binary without line ends fills every 45-byte window: 33 values of garbage, no error.
      {std::string(5000, '\x07'), SettingsLoad::Loaded},
  };
  for (const auto& [bytes, result] : fixtures) {
    TempFolder folder;
    folder.Write("cs.cfg", bytes);
    TextScreen screen;
    Settings settings;
    EXPECT_EQ(LoadSettings(SettingsReader::Door, screen, folder.path(), settings), result);
    EXPECT_EQ(folder.Read("cs.cfg"), bytes);
  }
}

TEST(SettingsSave, KeepsThePreviousFileAsCsold) {
  TempFolder folder;
  const std::string previous = Lines(1, 40);  // lines after the 33rd go with the next save
  folder.Write("CS.CFG", previous);
  folder.Write("CSOLD.CFG", "older still");
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(folder / "CS.CFG", stamp);
  std::filesystem::permissions(folder / "CS.CFG", std::filesystem::perms(0640));

  Settings settings = Settings::Defaults();
  settings[Setting::XonXoff] = " 1";
  EXPECT_TRUE(SaveSettings(folder.path(), settings));

  EXPECT_EQ(folder.Read("CSOLD.CFG"), previous);
  EXPECT_EQ(std::filesystem::last_write_time(folder / "CSOLD.CFG"), stamp);
  EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(settings));
  EXPECT_EQ(folder.Read("CS.CFG").substr(folder.Read("CS.CFG").size() - 4), " 1\r\n");
  EXPECT_EQ(std::filesystem::status(folder / "CS.CFG").permissions(), std::filesystem::perms(0640));
  // Nothing else is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(SettingsSave, WithoutAPreviousFileThereIsNoBackup) {
  TempFolder folder;
  folder.Write("csold.cfg", "stale");
  EXPECT_TRUE(SaveSettings(folder.path(), Settings::Defaults()));
  EXPECT_FALSE(folder.Exists("csold.cfg"));
  EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(Settings::Defaults()));
}

TEST(SettingsSave, AFailedWriteLeavesTheOldFile) {
  TempFolder folder;
  // CS.CFG is a folder here: it cannot be replaced, and nothing may be lost.
  std::filesystem::create_directory(folder / "CS.CFG");
  folder.Write("CS.CFG/keep", "x");
  folder.Write("CSOLD.CFG", "older");
  const SaveResult result = SaveSettings(folder.path(), Settings::Defaults());
  EXPECT_FALSE(result);
  EXPECT_EQ(result.problem, "CS.CFG is not a plain file (a folder or a device has that name).");
  EXPECT_EQ(folder.Read("CS.CFG/keep"), "x");
  EXPECT_EQ(folder.Read("CSOLD.CFG"), "older");
}

TEST(SettingsSave, ALinkedFileStaysLinkedAndTheFileItNamesIsReplaced) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "shared");
  folder.Write("shared/cs.cfg", "before\r\n");
  std::filesystem::create_symlink("shared/cs.cfg", folder / "CS.CFG");
  EXPECT_TRUE(SaveSettings(folder.path(), Settings::Defaults()));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "CS.CFG"));
  EXPECT_EQ(folder.Read("shared/cs.cfg"), FormatSettings(Settings::Defaults()));
  EXPECT_EQ(folder.Read("CSOLD.CFG"), "before\r\n");
}

}  // namespace
}  // namespace cs
