#include "editor/main_flow.h"

#include <string>
#include <vector>

#include "config/settings_file.h"
#include "editor/dialogs.h"
#include "editor/draw.h"
#include "editor/menu_page.h"
#include "editor/screen_effects.h"
#include "editor/settings_pages.h"

namespace cs::editor {

namespace {

constexpr double kTitleWait = 4.0;
constexpr double kReportPause = 5.0;

enum MainItem { kSystem = 1, kModem, kDialing, kShell, kSaveExit, kAbandon };

double Elapsed(Clock& clock, double since) { return SecondsSince(since, clock.TimeOfDay()); }

void TitleScreen(Editor& editor) {
  PlainScreen(editor, {"CSCFG v 1.0", "Easy Configuration for CALL-SENTINEL"});
  Clock& clock = editor.machine.clock;
  const double start = clock.TimeOfDay();
  while (Elapsed(clock, start) < kTitleWait) {
    if (editor.machine.keyboard.Gone()) throw TerminalGone();
    if (editor.machine.keyboard.ReadKey()) break;  // the key only ends the wait
  }
}

void ClosingScreen(Editor& editor, const std::vector<std::string_view>& lines) {
  WipeScreen(editor);
  std::vector<std::string_view> text{""};
  text.insert(text.end(), lines.begin(), lines.end());
  text.push_back("");
  PlainScreen(editor, text);
}

}  // namespace

void ShellOut(Editor& editor) {
  TextScreen& screen = editor.machine.screen;
  const std::vector<Cell> image = screen.SaveAll();
  WipeScreen(editor);
  PlainScreen(editor, {"Enter EXIT to return to CSCFG . . .."});
  if (editor.machine.shell) editor.machine.shell->RunInterpreter();
  if (editor.machine.keyboard.Gone()) throw TerminalGone();
  WipeScreen(editor);
  RollInScreen(editor, image);
  screen.SetCursorVisible(false);
}

bool SaveAndReport(Editor& editor) {
  const SaveResult result = SaveSettings(editor.folder, editor.settings);
  if (result.ok) return true;
  ShowMessage(editor, " Not Saved ",
              {result.problem, "", "Your changes are kept. Put the problem right (Shell to DOS",
               "is there) and choose Save and Exit again, or Abandon Changes.", "",
               "Press any key to return to the Main Menu."});
  return false;
}

int RunEditor(Editor& editor) {
  Machine& m = editor.machine;
  const SettingsLoad load =
      LoadSettings(SettingsReader::Editor, m.screen, editor.folder, editor.settings);
  if (!SettingsUsable(load)) {
    m.clock.WaitSeconds(kReportPause);
    return 1;
  }
  TitleScreen(editor);
  DrawBackdrop(editor);
  m.screen.SetCursorVisible(false);

  for (;;) {
    MainMenu(editor);
    switch (editor.MainChoice) {
      case kSystem:
        RunSettingsPage(editor, SystemPage());
        break;
      case kModem:
        RunSettingsPage(editor, ModemPage());
        break;
      case kDialing:
        RunSettingsPage(editor, DialingPage());
        break;
      case kShell:
        ShellOut(editor);
        break;
      case kSaveExit:
        if (!SaveAndReport(editor)) break;
        ClosingScreen(editor,
                      {"CS.CFG has been updated. The previous CS.CFG (if any) has been saved under",
                       "the file name CSOLD.CFG."});
        return 0;
      case kAbandon:
        ClosingScreen(editor, {"CSCFG has been aborted. No changes have been made to CS.CFG."});
        return 0;
      default:
        break;
    }
  }
}

}  // namespace cs::editor
