/*
 * Drives the whole editor through RunEditor on an EditorRig, scripting the sysop's keys and
 * placing checks between them that run when the editor next waits for a key. Each test plants a
 * CS.CFG in a temporary folder (or none, or something that is not a plain file), walks the menus,
 * and then compares the folder, the door's own reading of CS.CFG and the messages on the screen
 * with what the run must leave. Snapshot, Choose and HighlightedMainItem are shared by the tests;
 * the scripted shell lets a test change the folder in the middle of a run or make the shell fail.
 */
#include "editor/main_flow.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "config/settings_file.h"
#include "editor/menu_page.h"
#include "editor/settings_pages.h"
#include "tests/editor/editor_rig.h"
#include "tests/support/ended_process.h"

namespace cs::editor {
namespace {

using namespace cs::editor::testing;
namespace fs = std::filesystem;

// Every file of a folder with its bytes and modification time.
struct FileState {
  // The file's bytes, or a marker for links and folders, as Snapshot fills it in.
  std::string bytes;
  fs::file_time_type time;
  // Defaulted so that two snapshots, as maps of these, compare with == in the expectations.
  friend bool operator==(const FileState&, const FileState&) = default;
};
// Reads one level of dir, not its subfolders, keyed by file name. A link records only "-> " and
// its target with a default time, because last_write_time follows a link and throws on a dangling
// one; a folder records a marker and its time; anything else records its bytes and time.
std::map<std::string, FileState> Snapshot(const fs::path& dir) {
  std::map<std::string, FileState> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Tested first and with symlink_status, so a link to a folder counts as a link rather than as
    // the folder.
    if (fs::is_symlink(e.symlink_status())) {
      out[e.path().filename().string()] = {"-> " + fs::read_symlink(e.path()).string(), {}};
      continue;
    }
    if (fs::is_directory(e.symlink_status())) {
      out[e.path().filename().string()] = {"folder", fs::last_write_time(e.path())};
      continue;
    }
    // Binary mode keeps the bytes as stored, which the comparisons against CfgBytes rely on.
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = {
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
        fs::last_write_time(e.path())};
  }
  return out;
}

// Keys from the main menu on item `from` to item `to`, then Enter.
std::vector<Key> Choose(int from, int to) {
  std::vector<Key> keys;
  for (int i = from; i < to; ++i) keys.push_back(kDown);
  for (int i = from; i > to; --i) keys.push_back(kUp);
  keys.push_back(kEnterKey);
  return keys;
}

// Appends after whatever the script already holds, keeping the order.
void AddKeys(EditorRig& rig, const std::vector<Key>& keys) {
  for (Key k : keys) rig.keyboard.Add(k);
}

// The main menu's highlighted item, read from the screen (interior rows 7-12, column 30).
int HighlightedMainItem(const TextScreen& s) {
  // Item i sits on row 6 + i; the first row whose column 30 has the highlight attribute 0x74 gives
  // the item, and 0 means no row has it.
  for (int i = 1; i <= 6; ++i)
    if (s.At(6 + i, 30).attr == 0x74) return i;
  return 0;
}

TEST(EditorFlow, TitleKeyIsSwallowedAndSaveWritesWhatTheDoorReads) {
  TempFolder folder;
  // The defaults as CfgBytes writes them; the backup must later hold exactly these bytes.
  const std::string previous = CfgBytes(Settings::Defaults());
  folder.Write("CS.CFG", previous);
  // Dated 30 hours back, so a backup that kept the old time is told apart from one stamped at the
  // save.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(30);
  fs::last_write_time(folder / "CS.CFG", stamp);
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();

  // Runs at the first key wait, with the title screen up.
  rig.keyboard.Then([&] {
    EXPECT_EQ(s.RowText(1).substr(0, 11), "CSCFG v 1.0");
    EXPECT_EQ(s.RowText(2).substr(0, 36), "Easy Configuration for CALL-SENTINEL");
  });
  rig.keyboard.Add(Char(' '));  // ends the title screen at once and goes nowhere else
  // Runs when the main menu waits: the clock bound checks the space let the title go without
  // waiting out its time, and the highlight starts on item 1.
  rig.keyboard.Then([&] {
    EXPECT_LT(rig.sim.clock.Now(), 12 * 3600.0 + 4.0);
    EXPECT_EQ(HighlightedMainItem(s), 1);
  });
  // System page, item 1: a new name; Dialing page, item 12: XON/XOFF yes.
  AddKeys(rig, {kEnterKey, kEnterKey, kCtrlEnd});
  // Enter opens the System page, Enter opens item 1's dialog, and Ctrl+End empties the field so
  // the typed name replaces the old value instead of overwriting its start.
  rig.keyboard.Type("Ann O'Neil");
  // Enter keeps the name and Esc leaves the page; the menu is back on item 1, which Choose(1, 3)
  // starts from.
  AddKeys(rig, {kEnterKey, kEscKey});
  AddKeys(rig, Choose(1, 3));
  // Two Ups wrap from item 1 to the last item and then to item 12; Enter opens its yes/no dialog,
  // Left changes the choice to what the expected " 1" records, Enter keeps it and Esc leaves the
  // page.
  AddKeys(rig, {kUp, kUp, kEnterKey, kLeft, kEnterKey, kEscKey});
  rig.keyboard.Then([&] { EXPECT_EQ(HighlightedMainItem(s), 3) << "back on the page's item"; });
  AddKeys(rig, Choose(3, 5));
  // Choose(3, 5) is Save and Exit, after which RunEditor returns 0.
  EXPECT_EQ(RunEditor(rig.editor), 0);

  Settings expected = Settings::Defaults();
  expected[Setting::SysopName] = "Ann O'Neil";
  expected[Setting::XonXoff] = " 1";
  // Byte for byte what FormatSettings gives for the two changed values over the defaults.
  EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(expected));
  // Read back as the door reads it, the file must give the same values the editor saved.
  const LoadedSettings door_view = LoadSettings(SettingsReader::Door, folder.path());
  ASSERT_EQ(door_view.result, SettingsLoad::Loaded);
  EXPECT_EQ(door_view.settings.values, expected.values);
  // The backup keeps both the previous bytes and the previous modification time.
  EXPECT_EQ(folder.Read("CSOLD.CFG"), previous);
  EXPECT_EQ(fs::last_write_time(folder / "CSOLD.CFG"), stamp);
  EXPECT_EQ(s.RowText(2).substr(0, 74),
            "CS.CFG has been updated. The previous CS.CFG (if any) has been saved under");
  EXPECT_EQ(s.RowText(3).substr(0, 24), "the file name CSOLD.CFG.");
}

// Each of the first three entries opens its own settings page (its title on the frame, its
// first item highlighted), and Esc comes back to the main menu on the same entry.
TEST(EditorFlow, EachPageEntryOpensItsOwnPageAndComesBackToIt) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  // Each pair is a main-menu entry and the page it must open.
  const std::pair<int, const SettingsPage*> entries[] = {
      {1, &SystemPage()}, {2, &ModemPage()}, {3, &DialingPage()}};
  rig.keyboard.Add(kEnterKey);  // the title screen
  // The entry the highlight is on, which Choose needs and which Esc brings the menu back to.
  int on = 1;
  for (const auto& [entry, page] : entries) {
    // The first pass is Choose(1, 1), a bare Enter.
    AddKeys(rig, Choose(on, entry));
    on = entry;
    // The check runs later, inside RunEditor, so it takes its own copies of this pass's page and
    // entry.
    rig.keyboard.Then([&s, page = page] {
      // The page's title framed in brackets and item 1's help on screen show the right page opened
      // with its first item highlighted.
      EXPECT_NE(s.Text().find("[" + std::string(page->title) + "]"), std::string::npos)
          << page->title;
      EXPECT_NE(s.Text().find(std::string(page->items[0].help)), std::string::npos);
    });
    rig.keyboard.Add(kEscKey);
    rig.keyboard.Then([&s, entry = entry] { EXPECT_EQ(HighlightedMainItem(s), entry); });
  }
  // From entry 3, item 6 ends the run without saving, as the abandon test shows.
  AddKeys(rig, Choose(on, 6));
  EXPECT_EQ(RunEditor(rig.editor), 0);
  // Every key and check was used, so no page swallowed or skipped keys.
  EXPECT_TRUE(rig.keyboard.Done());
}

TEST(EditorFlow, AbandonLeavesTheFolderExactlyAsItWas) {
  // One case of the same edit-then-abandon script: with a starting file or without one.
  struct Road {
    std::string name;
    bool with_file;
  };
  for (const Road& r : {Road{"existing CS.CFG", true}, Road{"no CS.CFG", false}}) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    // The file is named cs.cfg in lower case and starts with a line the editor would not write;
    // abandoning must leave it as it was.
    if (r.with_file) folder.Write("cs.cfg", "hand made\r\n" + CfgBytes(Settings::Defaults()));
    const auto before = Snapshot(folder.path());
    // The folder's own time changes when an entry is added or removed, so it also catches a
    // temporary file made and deleted during the run, which the snapshot alone would miss.
    const auto folder_time = fs::last_write_time(folder.path());
    EditorRig rig(folder.path());
    AddKeys(rig, {kEnterKey, kEnterKey, kEnterKey});  // title, System page, Your Name
    // Typed in overwrite mode over the start of the field, which is enough to change the value.
    rig.keyboard.Type("Changed");
    AddKeys(rig, {kEnterKey, kEscKey});
    // Item 6 abandons the edits.
    AddKeys(rig, Choose(1, 6));
    EXPECT_EQ(RunEditor(rig.editor), 0);
    EXPECT_EQ(Snapshot(folder.path()), before);
    EXPECT_EQ(fs::last_write_time(folder.path()), folder_time) << "nothing created and removed";
    EXPECT_EQ(rig.screen().RowText(2).substr(0, 60),
              "CSCFG has been aborted. No changes have been made to CS.CFG.");
  }
}

TEST(EditorFlow, WithoutCsCfgTheFirstSaveWritesTheDefaultsAndNoBackup) {
  TempFolder folder;
  EditorRig rig(folder.path());
  AddKeys(rig, {kEnterKey});
  // With no CS.CFG the editor holds the defaults; Choose(1, 5) saves at once without any edit.
  AddKeys(rig, Choose(1, 5));
  EXPECT_EQ(RunEditor(rig.editor), 0);
  EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(Settings::Defaults()));
  EXPECT_FALSE(folder.Exists("CSOLD.CFG"));
  // No backup exists, yet the message still names CSOLD.CFG, its "(if any)" covering this case.
  EXPECT_NE(rig.screen().RowText(3).find("the file name CSOLD.CFG."), std::string::npos);
}

TEST(EditorFlow, ShellRoundTripRestoresTheScreenWithItemFourHighlighted) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  std::vector<Cell> before_shell;
  // The title screen, then three Downs put the highlight on item 4, the shell entry.
  AddKeys(rig, {kEnterKey, kDown, kDown, kDown});
  // Taken while the menu waits on item 4, before Enter starts the shell: the image the screen must
  // come back to.
  rig.keyboard.Then([&] { before_shell = s.SaveAll(); });
  rig.keyboard.Add(kEnterKey);
  // Runs in place of the interpreter: row 1 must tell how to return and row 2 must be blank.
  rig.shell.action = [&] {
    EXPECT_EQ(s.RowText(1).substr(0, 36), "Enter EXIT to return to CSCFG . . ..");
    EXPECT_EQ(s.RowText(2), std::string(80, ' '));
  };
  // After the shell returns: one run, item 4 still highlighted and every cell as before.
  rig.keyboard.Then([&] {
    EXPECT_EQ(rig.shell.runs, 1);
    EXPECT_EQ(HighlightedMainItem(s), 4);
    EXPECT_EQ(s.SaveAll(), before_shell);
  });
  AddKeys(rig, Choose(4, 6));
  EXPECT_EQ(RunEditor(rig.editor), 0);
}

// A shell that cannot be started is told over the main menu once the screen is back.
TEST(EditorFlow, AShellThatCannotStartIsTold) {
  // RunInterpreter fails with -1 and NotStarted gives the reason; it replaces the scripted shell
  // through machine.shell after the rig is built.
  struct FolderShell : Shell {
    int RunInterpreter() override { return -1; }
    std::string NotStarted() const override {
      return "The shell /home is a folder, not a program (see SHELL).";
    }
  } shell;
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  EditorRig rig(folder.path());
  rig.machine.shell = &shell;
  TextScreen& s = rig.screen();
  AddKeys(rig, {kEnterKey});
  AddKeys(rig, Choose(1, 4));
  // The reason is shown in a box titled Shell to DOS over the menu.
  rig.keyboard.Then([&] {
    EXPECT_NE(s.Text().find("[ Shell to DOS ]"), std::string::npos);
    EXPECT_NE(s.Text().find("The shell /home is a folder, not a program (see SHELL)."),
              std::string::npos);
  });
  // Any key closes the box and the menu is back on item 4.
  rig.keyboard.Add(Char('x'));
  rig.keyboard.Then([&] { EXPECT_EQ(HighlightedMainItem(s), 4); });
  AddKeys(rig, Choose(4, 6));
  EXPECT_EQ(RunEditor(rig.editor), 0);
}

// Running out of memory anywhere ends the run with a reason the program tells once the
// terminal is restored, instead of aborting in full-screen mode; nothing is saved.
TEST(EditorFlow, RunningOutOfMemoryEndsTheRunWithAReason) {
  TempFolder folder;
  const std::string original = CfgBytes(Settings::Defaults());
  folder.Write("CS.CFG", original);
  EditorRig rig(folder.path());
  // The throw comes from deep inside the run; RunEditorReportingFailures must turn it into a
  // return of 1 and the reason in failure.
  rig.shell.action = [] { throw std::bad_alloc(); };
  AddKeys(rig, {kEnterKey});
  AddKeys(rig, Choose(1, 4));
  std::string failure;
  EXPECT_EQ(RunEditorReportingFailures(rig.editor, failure), 1);
  EXPECT_EQ(failure, "out of memory; the editor had to stop");
  // Nothing was saved: CS.CFG keeps its bytes and no backup appears.
  EXPECT_EQ(folder.Read("CS.CFG"), original);
  EXPECT_FALSE(folder.Exists("CSOLD.CFG"));
}

TEST(EditorFlow, FailedSaveSaysWhyKeepsTheValuesAndCanBeRepeated) {
  TempFolder folder;
  const std::string original = CfgBytes(Settings::Defaults());
  folder.Write("CS.CFG", original);
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  // The sysop edits, then (from the shell) something takes CS.CFG's name: a folder.
  AddKeys(rig, {kEnterKey, kEnterKey, kDown, kDown, kEnterKey, kCtrlEnd});
  // Title, System page, two Downs to item 3, Enter, Ctrl+End to empty the field, then "2000"; the
  // expected result shows item 3 is SysopSecurity.
  rig.keyboard.Type("2000");
  AddKeys(rig, {kEnterKey, kEscKey});
  // runs counts the shell's runs: the first puts a folder where CS.CFG was, the second puts the
  // original file back.
  rig.shell.action = [&] {
    if (rig.shell.runs == 1) {
      fs::remove(folder / "CS.CFG");
      fs::create_directory(folder / "CS.CFG");
    } else {
      fs::remove(folder / "CS.CFG");
      folder.Write("CS.CFG", original);
    }
  };
  // First shell run, then Save and Exit, which must fail.
  AddKeys(rig, Choose(1, 4));
  AddKeys(rig, Choose(4, 5));
  // The failure is told in a Not Saved box with its reason, and no success message is shown.
  rig.keyboard.Then([&] {
    EXPECT_NE(s.Text().find("[ Not Saved ]"), std::string::npos);
    EXPECT_NE(s.Text().find("CS.CFG is not a plain file (a folder or a device has that name)."),
              std::string::npos);
    EXPECT_EQ(s.Text().find("has been updated"), std::string::npos);
  });
  rig.keyboard.Add(Char('x'));
  // Once the box closes, the menu is still on Save and Exit, and the edited value is still held.
  rig.keyboard.Then([&] { EXPECT_EQ(HighlightedMainItem(s), 5); });
  // The second shell run restores the file; saving again writes the value typed before the
  // failure, and the restored original becomes the backup.
  AddKeys(rig, Choose(5, 4));
  AddKeys(rig, Choose(4, 5));
  EXPECT_EQ(RunEditor(rig.editor), 0);
  Settings expected = Settings::Defaults();
  expected[Setting::SysopSecurity] = "2000";
  EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(expected));
  EXPECT_EQ(folder.Read("CSOLD.CFG"), original);
}

// A hand-typed first line of 50 characters loads as the door reads it (its first 45 characters,
// the rest as the next value); written back it would no longer read the same, so the save is
// refused naming the setting, and once the sysop shortens it the file reads as shown.
TEST(EditorFlow, AValueTheDoorWouldMisreadRefusesTheSaveUntilItIsShortened) {
  TempFolder folder;
  const std::string defaults = CfgBytes(Settings::Defaults());
  // The defaults with their first line, up to and including its CRLF, replaced by 50 'N's.
  const std::string original =
      std::string(50, 'N') + "\r\n" + defaults.substr(defaults.find("\r\n") + 2);
  folder.Write("CS.CFG", original);
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  AddKeys(rig, {kEnterKey});
  AddKeys(rig, Choose(1, 5));
  // The save is refused naming the setting and its length, 45 because the long line was loaded as
  // the door reads it, and CS.CFG stays untouched.
  rig.keyboard.Then([&] {
    EXPECT_NE(s.Text().find("[ Not Saved ]"), std::string::npos);
    EXPECT_NE(s.Text().find("Your Name (System Information) is 45 characters long;"),
              std::string::npos);
    EXPECT_NE(s.Text().find("a line of CS.CFG holds at most 43, or the door reads the file"),
              std::string::npos);
    EXPECT_EQ(folder.Read("CS.CFG"), original);
  });
  rig.keyboard.Add(Char('x'));
  // Choose(5, 1) is four Ups to item 1; Enter opens the System page, Enter opens Your Name, and
  // Ctrl+End empties it before "Ann".
  AddKeys(rig, Choose(5, 1));
  AddKeys(rig, {kEnterKey, kCtrlEnd});
  rig.keyboard.Type("Ann");
  AddKeys(rig, {kEnterKey, kEscKey});
  AddKeys(rig, Choose(1, 5));
  EXPECT_EQ(RunEditor(rig.editor), 0);

  // The expected values are the file as parsed, so the value split off the long line stays as the
  // sysop saw it; only the name changes.
  Settings shown = ParseSettings(original).settings;
  shown[Setting::SysopName] = "Ann";
  const LoadedSettings door_view = LoadSettings(SettingsReader::Door, folder.path());
  ASSERT_EQ(door_view.result, SettingsLoad::Loaded);
  EXPECT_EQ(door_view.settings.values, shown.values);
  EXPECT_EQ(folder.Read("CSOLD.CFG"), original);
}

// Another program writes CS.CFG while the sysop edits (here from the shell): the save tells
// him and keeps his values; saving again writes them over. A temporary that a killed save left
// is gone as soon as the editor has started.
TEST(EditorFlow, ACsCfgChangedMeanwhileIsToldOnceThenOverwritten) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  // The temporary's name carries the id of a process that has ended, as a killed save would leave
  // it.
  const pid_t gone = cs::testing::IdOfEndedProcess();
  const std::string stale = ".CSOLD.CFG.cs-" + std::to_string(gone);
  folder.Write(stale, "half");
  Settings theirs = Settings::Defaults();
  theirs[Setting::BbsName] = "Their Board";
  EditorRig rig(folder.path());
  TextScreen& s = rig.screen();
  // Runs at the first key wait, so the temporary must be removed before the title screen takes a
  // key.
  rig.keyboard.Then([&] { EXPECT_FALSE(folder.Exists(stale)); });
  AddKeys(rig, {kEnterKey, kEnterKey, kEnterKey, kCtrlEnd});
  rig.keyboard.Type("Ann");
  AddKeys(rig, {kEnterKey, kEscKey});
  // Writes another program's CS.CFG, differing from the defaults only in BbsName, after the
  // sysop's edit is held.
  rig.shell.action = [&] { folder.Write("CS.CFG", CfgBytes(theirs)); };
  AddKeys(rig, Choose(1, 4));
  AddKeys(rig, Choose(4, 5));
  // The first save refuses, says why and what to do, and leaves their file in place.
  rig.keyboard.Then([&] {
    EXPECT_NE(s.Text().find("[ Not Saved ]"), std::string::npos);
    EXPECT_NE(s.Text().find("CS.CFG was changed by another program since CSCFG loaded it."),
              std::string::npos);
    EXPECT_NE(s.Text().find("Choose Save and Exit again to write them over it,"),
              std::string::npos);
    EXPECT_EQ(folder.Read("CS.CFG"), CfgBytes(theirs));
  });
  rig.keyboard.Add(Char('x'));
  // The highlight is still on Save and Exit, so a bare Enter saves again, over their file.
  AddKeys(rig, {kEnterKey});
  EXPECT_EQ(RunEditor(rig.editor), 0);
  // The sysop's values are written as a whole: their BbsName is not kept, and their file becomes
  // the backup.
  Settings mine = Settings::Defaults();
  mine[Setting::SysopName] = "Ann";
  EXPECT_EQ(folder.Read("CS.CFG"), FormatSettings(mine));
  EXPECT_EQ(folder.Read("CSOLD.CFG"), CfgBytes(theirs));
}

TEST(EditorFlow, LoadFailuresReportAndEndAfterFiveSecondsWritingNothing) {
  // One way for loading to fail: how to prepare the folder, the subfolder the editor is pointed at
  // (empty for the folder itself), and a row the report must show.
  struct Road {
    std::string name;
    std::function<void(const TempFolder&)> prepare;
    std::string subfolder;
    std::string row;  // the report's telling row
  };
  // In a missing subfolder CS.CFG cannot be created; a folder or a dangling link in CS.CFG's place
  // cannot be opened; 93 'x's with no line ends must fail as a read error.
  const std::vector<Road> roads = {
      {"cannot be created", [](const TempFolder&) {}, "missing",
       "Unable it init CS.CFG. Critical file error."},
      {"directory", [](const TempFolder& f) { fs::create_directory(f / "CS.CFG"); }, "",
       "Error opening CS.CFG."},
      {"dangling link", [](const TempFolder& f) { fs::create_symlink("nowhere", f / "CS.CFG"); },
       "", "Error opening CS.CFG."},
      {"31 lines",
       [](const TempFolder& f) { f.Write("CS.CFG", std::string(std::size_t{31} * 3, 'x')); }, "",
       "AN ERROR HAS OCCURED: Error reading CS.CFG!"},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    TempFolder folder;
    r.prepare(folder);
    // Taken of the test folder, so in the missing-subfolder case it also shows the editor did not
    // create the subfolder.
    const auto before = Snapshot(folder.path());
    EditorRig rig(r.subfolder.empty() ? folder.path() : folder / r.subfolder);
    // Never read, but it keeps the script non-empty, so Gone() stays false for the whole run.
    rig.keyboard.Add(kEnterKey);  // never read
    const double start = rig.sim.clock.Now();
    EXPECT_EQ(RunEditor(rig.editor), 1);
    // The report stays up for five simulated seconds, give or take a hundredth.
    EXPECT_NEAR(rig.sim.clock.Now() - start, 5.0, 0.01);
    EXPECT_NE(rig.screen().Text().find(r.row), std::string::npos);
    EXPECT_EQ(Snapshot(folder.path()), before);
  }
}

TEST(EditorFlow, AHungUpTerminalEndsTheRunWithoutSaving) {
  TempFolder folder;
  folder.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  const auto before = Snapshot(folder.path());
  EditorRig rig(folder.path());
  AddKeys(rig, {kEnterKey, kEnterKey, kEnterKey});
  // The next ReadKey finds the script empty, returns no key and Gone() becomes true, so RunEditor
  // throws TerminalGone with nothing written.
  rig.keyboard.Type("Gone");  // the script ends inside the dialog: the terminal is gone
  EXPECT_THROW(RunEditor(rig.editor), TerminalGone);
  EXPECT_EQ(Snapshot(folder.path()), before);
}

}  // namespace
}  // namespace cs::editor
