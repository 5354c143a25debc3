/*
 * Draws the local-screen report for a CS.CFG load result in one of three layouts: the read-error
 * text, the missing-file text, or a single plain line. Each layout first clears the text area in
 * its heading colour, then prints its message lines through PrintLine. Loaded and Defaults draw
 * nothing, so the caller can call this for every result.
 */
#include "window/settings_report.h"

#include <string_view>

namespace cs {

namespace {

// Clears the local text area in a colour and starts printing at the top.
void ClearLocal(TextScreen& screen, Fore fg, Colour bg) {
  screen.SetColour(fg, bg);
  screen.ClearTextArea();
}

// Sets the colour for every line, always on black, so text printed after a blinking heading
// appears in the line's own colour without the blink.
void PrintLine(TextScreen& screen, Fore fg, std::string_view text) {
  screen.SetColour(fg, Colour::Black);
  screen.Print(text);
  screen.NewLine();
}

void ShowReadErrorReport(TextScreen& screen, SettingsReader reader) {
  ClearLocal(screen, Blinking(Colour::White), Colour::Black);
  // Only the editor's read-error report rings the bell; the door rings it only when the file is
  // missing.
  if (reader == SettingsReader::Editor) screen.Beep();
  screen.NewLine();
  // Printed without a new line, so the light grey message that follows stays on the heading's row.
  screen.Print("AN ERROR HAS OCCURED: ");
  PrintLine(screen, Colour::LightGrey, "Error reading CS.CFG!");
  screen.NewLine();
  PrintLine(screen, Colour::LightGrey, "This is a fatal error, going down.");
  PrintLine(screen, Colour::LightGrey,
            reader == SettingsReader::Editor
                ? "CS.CFG may be corrupted - delete and recreate the file with CSCFG.EXE"
                : "CS.CFG may be corrupted - recreate the file with CSCFG.EXE");
}

void ShowDoorMissingReport(TextScreen& screen) {
  ClearLocal(screen, Blinking(Colour::White), Colour::Black);
  screen.Beep();
  screen.Print("UNABLE TO LOCATE CS.CFG:");
  PrintLine(screen, Colour::LightGrey, " This is a required file and is created by CSCFG.EXE");
  screen.NewLine();
  PrintLine(screen, Colour::LightGrey,
            "Run CSCFG.EXE and make sure that this file is in the same directory");
  PrintLine(screen, Colour::LightGrey,
            "as CS.EXE. If problems persist, see your manual for support numbers.");
}

void ShowPlainReport(TextScreen& screen, std::string_view text) {
  ClearLocal(screen, Colour::LightGrey, Colour::Black);
  PrintLine(screen, Colour::LightGrey, text);
}

}  // namespace

void ShowSettingsLoadReport(TextScreen& screen, SettingsReader reader, SettingsLoad result) {
  switch (result) {
    case SettingsLoad::Loaded:
    case SettingsLoad::Defaults:
      return;
    // Missing shows the door's advice whichever program is reading.
    case SettingsLoad::Missing:
      ShowDoorMissingReport(screen);
      return;
    case SettingsLoad::CreateFailed:
      ShowPlainReport(screen, "Unable it init CS.CFG. Critical file error.");
      return;
    case SettingsLoad::OpenFailed:
      // The door does not run on 33 empty values: it reports like a damaged file.
      if (reader == SettingsReader::Door)
        ShowReadErrorReport(screen, reader);
      else
        ShowPlainReport(screen, "Error opening CS.CFG.");
      return;
    case SettingsLoad::ReadError:
      ShowReadErrorReport(screen, reader);
      return;
  }
}

}  // namespace cs
