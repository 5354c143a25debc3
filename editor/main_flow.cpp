/*
 * Runs the editor from start to end. RunEditor clears stale save temporaries, stamps and loads
 * CS.CFG, shows the title, and then loops on the main menu, sending each entry either to a
 * settings page or to one of the Shell, Save and Abandon actions until one of them returns EndRun.
 * SaveAndReport turns a failed SaveSettings into a message box that explains why, keeping the
 * edited values so the sysop can try again. RunEditorReportingFailures turns other exceptions into
 * a failure text, while TerminalGone passes through to the caller.
 */
#include "editor/main_flow.h"

#include <array>
#include <exception>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "config/settings_file.h"
#include "editor/dialogs.h"
#include "editor/draw.h"
#include "editor/menu_page.h"
#include "editor/screen_effects.h"
#include "editor/settings_pages.h"
#include "window/settings_report.h"

namespace cs::editor {

namespace {

// Seconds the title stays up unless a key is pressed.
constexpr double kTitleWait = 4.0;
// Seconds a load report stays on screen before the run ends with status 1.
constexpr double kReportPause = 5.0;

double Elapsed(Clock& clock, double since) { return SecondsSince(since, clock.TimeOfDay()); }

void TitleScreen(Editor& editor) {
  PlainScreen(editor, {"CSCFG v 1.0", "Easy Configuration for CALL-SENTINEL"});
  Clock& clock = editor.machine.clock;
  const double start = clock.TimeOfDay();
  // Polls the keyboard; a lost terminal throws instead of waiting out the title time.
  while (Elapsed(clock, start) < kTitleWait) {
    if (editor.machine.keyboard.Gone()) throw TerminalGone();
    if (editor.machine.keyboard.ReadKey()) break;  // the key only ends the wait
  }
}

void ClosingScreen(Editor& editor, const std::vector<std::string_view>& lines) {
  WipeScreen(editor);
  // A blank line frames the text above and below.
  std::vector<std::string_view> text{""};
  text.insert(text.end(), lines.begin(), lines.end());
  text.push_back("");
  PlainScreen(editor, text);
}

// Where the sysop finds a setting: its item's label and the main menu's entry of its page.
std::string WhereToFind(Setting setting) {
  // Only settings pages are searched; entries whose action is a function are skipped.
  for (const MainMenuEntry& entry : MainMenuEntries()) {
    const auto* page = std::get_if<const SettingsPage*>(&entry.action);
    if (!page) continue;
    for (const SettingItem& item : (*page)->items)
      if (ItemEdits(item, setting)) {
        std::string label(item.label);
        // Trailing blanks of the item's label are trimmed before the page's name is added in
        // parentheses.
        label.erase(label.find_last_not_of(' ') + 1);
        return label + " (" + std::string(entry.label) + ")";
      }
  }
  // A setting that no page edits falls back to its name in the settings table.
  return std::string(SettingsTable()[static_cast<std::size_t>(setting)].name);
}

// Why a value cannot be stored, in two lines.
std::vector<std::string> UnstorableValue(const Editor& editor, int index) {
  const std::string& value = editor.settings.values[static_cast<std::size_t>(index)];
  const std::string where = WhereToFind(static_cast<Setting>(index));
  // Any value that is not too long is taken to be unstorable because of a line end.
  if (value.size() > kLongestStoredValue)
    return {where + " is " + std::to_string(value.size()) + " characters long;",
            "a line of CS.CFG holds at most " + std::to_string(kLongestStoredValue) +
                ", or the door reads the file wrongly."};
  return {where + " holds a line end (CR LF);",
          "a line of CS.CFG cannot hold one, or the door reads the file wrongly."};
}

// The main menu's entries that are not settings pages.
AfterEntry ShellEntry(Editor& editor) {
  ShellOut(editor);
  return AfterEntry::BackToMenu;
}

AfterEntry SaveAndExitEntry(Editor& editor) {
  if (!SaveAndReport(editor)) return AfterEntry::BackToMenu;
  ClosingScreen(editor,
                {"CS.CFG has been updated. The previous CS.CFG (if any) has been saved under",
                 "the file name CSOLD.CFG."});
  return AfterEntry::EndRun;
}

AfterEntry AbandonEntry(Editor& editor) {
  ClosingScreen(editor, {"CSCFG has been aborted. No changes have been made to CS.CFG."});
  return AfterEntry::EndRun;
}

// Does what the chosen entry stands for.
AfterEntry RunEntry(Editor& editor, const MainMenuEntry& entry) {
  if (const auto* page = std::get_if<const SettingsPage*>(&entry.action)) {
    RunSettingsPage(editor, **page);
    return AfterEntry::BackToMenu;
  }
  // A non-page entry holds a function, and its result decides whether the run ends.
  return std::get<MainMenuEntry::Action>(entry.action)(editor);
}

}  // namespace

std::span<const MainMenuEntry> MainMenuEntries() {
  static const std::array<MainMenuEntry, 6> kEntries = {{
      {"System Information", "Information that relates directly to you and your BBS.",
       &SystemPage()},
      {"Modem Configuration", "Special information that helps CS to understand your modem.",
       &ModemPage()},
      {"Dialing Control", "Allows you to control when and where CS will call.", &DialingPage()},
      {"Shell to DOS", "Drop to DOS and return.", &ShellEntry},
      {"Save and Exit", "Save any changes made and exit immediately.", &SaveAndExitEntry},
      {"Abandon Changes ", "Exit CSCFG without saving any changes you've made.", &AbandonEntry},
  }};
  // RunEditor indexes this array by main_choice - 1, so the array's order is the menu's order.
  return kEntries;
}

int MainMenu(Editor& editor, int current) {
  return MenuPage(editor, " MAIN MENU ", MenuItemsOf(MainMenuEntries()), PageKind::Choice, current);
}

void ShellOut(Editor& editor) {
  TextScreen& screen = editor.machine.screen;
  // Saved before the wipe so that it can be rolled back in after the shell.
  const std::vector<Cell> image = screen.SaveAll();
  WipeScreen(editor);
  PlainScreen(editor, {"Enter EXIT to return to CSCFG . . .."});
  std::string not_started;
  // A negative result means the interpreter did not start; its reason is shown once the screen is
  // back. Without a shell, nothing runs and no message appears.
  if (editor.machine.shell && editor.machine.shell->RunInterpreter() < 0)
    not_started = editor.machine.shell->NotStarted();
  // The terminal may have gone while the shell ran.
  if (editor.machine.keyboard.Gone()) throw TerminalGone();
  WipeScreen(editor);
  RollInScreen(editor, image);
  screen.SetCursorVisible(false);
  if (!not_started.empty())
    ShowMessage(editor, " Shell to DOS ",
                {not_started, "", "Press any key to return to the Main Menu."});
}

bool SaveAndReport(Editor& editor) {
  // The stamp taken at load is passed when present, else null, so SaveSettings can compare the
  // file with it.
  const SaveResult result = SaveSettings(editor.folder, editor.settings,
                                         editor.loaded_file ? &*editor.loaded_file : nullptr);
  if (result.ok) return true;
  if (result.changed_since_load) {
    // Told once: saving again writes the sysop's values over the other program's.
    editor.loaded_file = StampSettingsFile(editor.folder);
    ShowMessage(editor, " Not Saved ",
                {result.problem, "Saving now would undo that change.", "",
                 "Your changes are kept. Choose Save and Exit again to write them over it,",
                 "or Abandon Changes to keep CS.CFG as it is now.", "",
                 "Press any key to return to the Main Menu."});
    return false;
  }
  // A non-negative unstorable value is the index of the setting that could not be written.
  if (result.unstorable >= 0) {
    std::vector<std::string> lines = UnstorableValue(editor, result.unstorable);
    lines.insert(lines.end(), {"", "Your changes are kept. Shorten the value and choose Save and",
                               "Exit again, or Abandon Changes.", "",
                               "Press any key to return to the Main Menu."});
    ShowMessage(editor, " Not Saved ", lines);
    return false;
  }
  // Every other failure shows SaveSettings' own problem text.
  ShowMessage(editor, " Not Saved ",
              {result.problem, "", "Your changes are kept. Put the problem right (Shell to DOS",
               "is there) and choose Save and Exit again, or Abandon Changes.", "",
               "Press any key to return to the Main Menu."});
  return false;
}

int RunEditor(Editor& editor) {
  Machine& m = editor.machine;
  // Saves of runs that were killed may have left temporaries behind.
  RemoveStaleSaveTemporaries(editor.folder);
  // Stamped before it is read: a change in between shows as a change at the save.
  editor.loaded_file = StampSettingsFile(editor.folder);
  // An unusable load is reported on screen and ends the run before anything can be edited.
  LoadedSettings loaded = LoadSettings(SettingsReader::Editor, editor.folder);
  if (!SettingsUsable(loaded.result)) {
    ShowSettingsLoadReport(m.screen, SettingsReader::Editor, loaded.result);
    m.clock.WaitSeconds(kReportPause);
    return 1;
  }
  editor.settings = std::move(loaded.settings);
  TitleScreen(editor);
  DrawBackdrop(editor);
  m.screen.SetCursorVisible(false);

  int main_choice = 1;  // the main menu's current item, highlighted again on each return
  for (;;) {
    // MainMenu returns the chosen item, counting from 1.
    main_choice = MainMenu(editor, main_choice);
    // Item 1 maps to index 0, the System Information page.
    if (RunEntry(editor, MainMenuEntries()[static_cast<std::size_t>(main_choice - 1)]) ==
        AfterEntry::EndRun)
      return 0;
  }
}

int RunEditorReportingFailures(Editor& editor, std::string& failure) {
  try {
    return RunEditor(editor);
  } catch (const TerminalGone&) {
    throw;
  } catch (const std::bad_alloc&) {
    failure = "out of memory; the editor had to stop";
  } catch (const std::exception& e) {
    failure = std::string(e.what()) + "; the editor had to stop";
  }
  // Reached only after a caught failure, and failure is then never empty, even when what() is.
  return 1;
}

}  // namespace cs::editor
