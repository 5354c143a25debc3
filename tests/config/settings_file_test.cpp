#include "config/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/files.h"
#include "tests/support/ended_process.h"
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
};

// What each program is told when CS.CFG cannot be used (the reports they show for it are
// window/'s, tested there); nothing is drawn here.
TEST(SettingsLoad, FailuresTable) {
  const auto missing = [](const TempFolder&) {};
  const auto directory = [](const TempFolder& f) {
    std::filesystem::create_directory(f / "cs.cfg");
  };
  const auto short_file = [](const TempFolder& f) { f.Write("CS.CFG", Lines(1, 31)); };
  const std::vector<LoadCase> cases = {
      {"door, missing", SettingsReader::Door, missing, SettingsLoad::Missing},
      {"door, 31 lines", SettingsReader::Door, short_file, SettingsLoad::ReadError},
      {"door, cannot be opened", SettingsReader::Door, directory, SettingsLoad::OpenFailed},
      {"editor, 31 lines", SettingsReader::Editor, short_file, SettingsLoad::ReadError},
      {"editor, cannot be opened", SettingsReader::Editor, directory, SettingsLoad::OpenFailed},
      {"editor, link to nothing", SettingsReader::Editor,
       [](const TempFolder& f) { std::filesystem::create_symlink("gone.cfg", f / "CS.CFG"); },
       SettingsLoad::OpenFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    c.prepare(folder);
    EXPECT_EQ(LoadSettings(c.reader, folder.path()).result, c.result);
    EXPECT_FALSE(SettingsUsable(c.result));
  }
}

TEST(SettingsLoad, EditorStartsFromDefaultsAndLeavesTheFileToTheFirstSave) {
  TempFolder folder;
  const LoadedSettings loaded = LoadSettings(SettingsReader::Editor, folder.path());
  EXPECT_EQ(loaded.result, SettingsLoad::Defaults);
  EXPECT_EQ(loaded.settings.values, Settings::Defaults().values);
  // Nothing is written before a save, so leaving without one leaves no empty CS.CFG behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(SettingsLoad, EditorReportsAFileItCannotCreate) {
  TempFolder folder;
  // A folder that does not exist stands for one the editor may not write into.
  EXPECT_EQ(LoadSettings(SettingsReader::Editor, folder / "gone").result,
            SettingsLoad::CreateFailed);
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
    EXPECT_EQ(LoadSettings(SettingsReader::Door, folder.path()).result, result);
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

// Values loaded from a hand-made file, or typed, that the file cannot hold as they stand refuse
// the save before anything is written; values the door reads back the same are written as they
// stand.
TEST(SettingsSave, AValueTheDoorWouldReadDifferentlyRefusesTheSave) {
  struct Case {
    std::string name;
    std::string file;                  // CS.CFG as found
    std::map<int, std::string> typed;  // line number -> value the sysop typed
    int refused;                       // the setting named (index), -1 when the save goes through
  };
  const std::string defaults = CfgBytes(Settings::Defaults());
  const std::string rest = defaults.substr(defaults.find("\r\n") + 2);
  const std::vector<Case> cases = {
      {"50-character first line", std::string(50, 'x') + "\r\n" + rest, {}, 0},
      {"44-character first line", std::string(44, 'x') + "\r\n" + rest, {}, 0},
      {"a typed value of 44 characters", defaults, {{4, std::string(44, 'p')}}, 3},
      {"a typed value holding CR LF", defaults, {{2, "Two\r\nLines"}}, 1},
      {"43 characters", std::string(43, 'x') + "\r\n" + rest, {{12, std::string(43, 'w')}}, -1},
      {"a lone CR and a lone LF", defaults, {{1, "a\rb"}, {2, "c\nd"}, {3, "e\r"}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("CS.CFG", c.file);
    Settings settings = ParseSettings(c.file).settings;
    for (const auto& [line, value] : c.typed) settings.values[line - 1] = value;
    const SaveResult result = SaveSettings(folder.path(), settings);
    if (c.refused >= 0) {
      EXPECT_FALSE(result);
      EXPECT_EQ(result.unstorable, c.refused);
      EXPECT_EQ(folder.Read("CS.CFG"), c.file);
      EXPECT_FALSE(folder.Exists("CSOLD.CFG"));
      continue;
    }
    ASSERT_TRUE(result) << result.problem;
    EXPECT_EQ(result.unstorable, -1);
    EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(settings));
    EXPECT_EQ(ParseSettings(folder.Read("CS.CFG")).settings.values, settings.values);
  }
}

namespace fs = std::filesystem;

// Runs `action` in a child process; its exit status, or 128 + the signal that ended it.
int InChild(const std::function<int()>& action) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(action());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The dot files of a folder (temporaries of saves).
std::vector<std::string> Hidden(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().front() == '.') out.push_back(e.path().filename().string());
  return out;
}

// Keeping a large CS.CFG as CSOLD.CFG costs no more memory than a small one: the copy goes in
// bounded chunks.
TEST(SettingsSave, TheBackupOfALargeFileIsCopiedInBoundedChunks) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  constexpr off_t kSize = 96 << 20;
  fs::resize_file(folder / "CS.CFG", kSize);  // lines after the 33rd are never read
  const int status = InChild([&] {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const bool ok = SaveSettings(folder.path(), Settings::Defaults()).ok;
    ::getrusage(RUSAGE_SELF, &after);
    const long grown_kb = after.ru_maxrss - before.ru_maxrss;
    return !ok ? 1 : grown_kb > 16L * 1024 ? 2 : 0;
  });
  EXPECT_EQ(status, 0) << "1: the save failed, 2: it took the file into memory";
  EXPECT_EQ(fs::file_size(folder / "CSOLD.CFG"), static_cast<std::uintmax_t>(kSize));
  EXPECT_EQ(folder.Read("CSOLD.CFG").substr(0, 40), CfgBytes(Settings::Defaults()).substr(0, 40));
}

// CSOLD.CFG is the editor's own file: a link planted in its place is replaced itself, and the
// file it names (or would create) is never written.
TEST(SettingsSave, ALinkPlantedAsCsoldIsReplacedNotFollowed) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> plant;
  };
  const std::vector<Case> cases = {
      {"link to a file",
       [](const TempFolder& f) { fs::create_symlink(f / "elsewhere/victim", f / "CSOLD.CFG"); }},
      {"link to a file not there yet",
       [](const TempFolder& f) { fs::create_symlink(f / "elsewhere/planted", f / "CSOLD.CFG"); }},
      {"hard link",
       [](const TempFolder& f) { fs::create_hard_link(f / "elsewhere/victim", f / "CSOLD.CFG"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    fs::create_directory(folder / "elsewhere");
    folder.Write("elsewhere/victim", "precious");
    const std::string previous = CfgBytes(Settings::Defaults());
    folder.Write("CS.CFG", previous);
    c.plant(folder);
    ASSERT_TRUE(SaveSettings(folder.path(), Settings::Defaults()));
    EXPECT_EQ(folder.Read("elsewhere/victim"), "precious");
    EXPECT_FALSE(folder.Exists("elsewhere/planted"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "CSOLD.CFG")));
    EXPECT_EQ(fs::hard_link_count(folder / "CSOLD.CFG"), 1u);
    EXPECT_EQ(folder.Read("CSOLD.CFG"), previous);
    EXPECT_TRUE(Hidden(folder.path()).empty());
  }
}

// A CS.CFG that someone else wrote after it was loaded is not overwritten silently; the same
// bytes written again (or a touch) are no change.
TEST(SettingsSave, ACsCfgChangedSinceItWasLoadedIsTold) {
  Settings theirs = Settings::Defaults();
  theirs[Setting::BbsName] = "Their Board";
  struct Case {
    const char* name;
    bool there_at_load;
    std::function<void(const TempFolder&)> meanwhile;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"another save", true, [&](const TempFolder& f) { f.Write("CS.CFG", CfgBytes(theirs)); },
       true},
      {"removed", true, [](const TempFolder& f) { fs::remove(f / "CS.CFG"); }, true},
      {"made meanwhile", false, [&](const TempFolder& f) { f.Write("CS.CFG", CfgBytes(theirs)); },
       true},
      {"the same bytes again", true,
       [](const TempFolder& f) {
         f.Write("CS.CFG", CfgBytes(Settings::Defaults()));
         fs::last_write_time(f / "CS.CFG",
                             fs::file_time_type::clock::now() + std::chrono::hours(1));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    if (c.there_at_load) folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
    const SettingsFileStamp loaded = StampSettingsFile(folder.path());
    c.meanwhile(folder);
    const std::string now = folder.Read("CS.CFG");
    Settings mine = Settings::Defaults();
    mine[Setting::SysopName] = "Me";
    const SaveResult result = SaveSettings(folder.path(), mine, &loaded);
    EXPECT_EQ(result.changed_since_load, c.changed);
    if (c.changed) {
      EXPECT_FALSE(result);
      EXPECT_EQ(result.problem, "CS.CFG was changed by another program since CSCFG loaded it.");
      EXPECT_EQ(folder.Read("CS.CFG"), now);
      EXPECT_FALSE(folder.Exists("CSOLD.CFG"));
      // Told once, the sysop may save again: his values go over theirs.
      const SettingsFileStamp again = StampSettingsFile(folder.path());
      EXPECT_TRUE(SaveSettings(folder.path(), mine, &again));
    } else {
      EXPECT_TRUE(result) << result.problem;
    }
    EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(mine));
  }
}

// Four editors that loaded the same CS.CFG save at once: one save goes through, the other
// three are told (the file changed, or another save is under way), and nothing is lost
// silently.
TEST(SettingsSave, EditorsSavingAtOnceOneGoesThroughAndTheOthersAreTold) {
  TempFolder folder;
  const std::string original = CfgBytes(Settings::Defaults());
  folder.Write("CS.CFG", original);
  const SettingsFileStamp loaded = StampSettingsFile(folder.path());
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> editors;
  for (int i = 0; i < 4; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(start[1]);
      char c;
      (void)!::read(start[0], &c, 1);  // all go when the pipe closes
      Settings mine = Settings::Defaults();
      mine[Setting::SysopName] = "Editor " + std::to_string(i);
      const SaveResult r = SaveSettings(folder.path(), mine, &loaded);
      const bool busy = r.problem == "CS.CFG is being saved by another program at this moment.";
      ::_exit(r.ok ? 0 : r.changed_since_load || busy ? 2 : 1);
    }
    editors.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);
  std::map<int, int> outcomes;
  for (pid_t pid : editors) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++outcomes[WIFEXITED(status) ? WEXITSTATUS(status) : -1];
  }
  EXPECT_EQ(outcomes, (std::map<int, int>{{0, 1}, {2, 3}}));
  EXPECT_NE(folder.Read("CS.CFG").find("Editor "), std::string::npos);
  EXPECT_EQ(folder.Read("CSOLD.CFG"), original);
  EXPECT_TRUE(Hidden(folder.path()).empty());
}

// A CS.CFG made read-only, or one another editor is saving right now, is told, not replaced.
TEST(SettingsSave, AReadOnlyOrBusyCsCfgIsToldNotReplaced) {
  struct Case {
    const char* name;
    std::function<int(const TempFolder&)> prepare;  // returns a descriptor to close after
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"read-only",
       [](const TempFolder& f) {
         fs::permissions(f / "CS.CFG", fs::perms(0444));
         return -1;
       },
       "CS.CFG is read-only; it was left as it is."},
      {"being saved",
       [](const TempFolder& f) {
         const int fd = ::open((f / "CS.CFG").c_str(), O_RDONLY);
         ::flock(fd, LOCK_EX);
         return fd;
       },
       "CS.CFG is being saved by another program at this moment."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string original = CfgBytes(Settings::Defaults());
    folder.Write("CS.CFG", original);
    const int held = c.prepare(folder);
    Settings mine = Settings::Defaults();
    mine[Setting::SysopName] = "Me";
    // A lock belongs to one opening of the file, so this process's own holds it off too.
    const SaveResult result = SaveSettings(folder.path(), mine);
    if (held >= 0) ::close(held);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_EQ(folder.Read("CS.CFG"), original);
    EXPECT_FALSE(folder.Exists("CSOLD.CFG"));
  }
}

// A hang-up or termination in the middle of a save waits until both files are whole: the
// program ends after the save, leaving the new CS.CFG, the old one as CSOLD.CFG and no
// temporary.
TEST(SettingsSave, AHangUpDuringTheSaveWaitsUntilBothFilesAreWhole) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempFolder folder;
    const std::string original = CfgBytes(Settings::Defaults());
    folder.Write("CS.CFG", original);
    folder.Write("CSOLD.CFG", "older");
    Settings mine = Settings::Defaults();
    mine[Setting::SysopName] = "Me";
    static int signal_to_send;
    signal_to_send = sig;
    const int status = InChild([&] {
      // The signal arrives inside the first window (CSOLD.CFG's rename).
      SetReplaceWindowHookForTests([] {
        ::kill(::getpid(), signal_to_send);
        SetReplaceWindowHookForTests(nullptr);
      });
      SaveSettings(folder.path(), mine);
      return 0;
    });
    EXPECT_EQ(status, 128 + sig) << "the signal ends the program, after the save";
    EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(mine));
    EXPECT_EQ(folder.Read("CSOLD.CFG"), original);
    EXPECT_TRUE(Hidden(folder.path()).empty());
  }
}

// Temporaries of killed saves go at the next start of either program (which call this), and
// those of a program still running stay.
TEST(SettingsSave, StaleTemporariesOfKilledSavesAreRemoved) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  const pid_t gone = cs::testing::IdOfEndedProcess();
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  for (const char* name : {".CS.CFG.cs-", ".CSOLD.CFG.cs-", ".CSOLD.CFG.keep.cs-"}) {
    folder.Write(name + dead, "half");
    folder.Write(name + alive, "being written");
  }
  RemoveStaleSaveTemporaries(folder.path());
  const std::vector<std::string> expected = {".CS.CFG.cs-" + alive, ".CSOLD.CFG.cs-" + alive,
                                             ".CSOLD.CFG.keep.cs-" + alive};
  std::vector<std::string> left = Hidden(folder.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace cs
