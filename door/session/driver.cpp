/*
 * Runs the session driver's own phases: the ANSI relocation test, the welcome file, the lock-out
 * of a barred caller, the stop for a local caller and the hang-up before the call-back. Each phase
 * either returns so the next can run or ends the session by throwing SessionStop. The test and the
 * lock-out also write cs.log lines that record what the caller chose or what was saved.
 */
#include "door/session/driver.h"

#include <string>

#include "door/base/colours.h"
#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/text_file.h"
#include "door/modem/modem.h"
#include "door/session/bbs_files.h"
#include "door/session/call_back.h"
#include "platform/files.h"

namespace cs {

namespace {}  // namespace

void TerminalTest(Door& door) {
  // The test is skipped only when both hold: at least 23 lines and ANSI on. A 24-line screen with
  // ANSI off, or a 20-line ANSI screen, still gets it.
  if (door.exit_info.ScreenLength() >= 23 && door.drop.AnsiFlag != 0) return;
  LogLine(door, "  Prompting/testing user for relocation/screen length compatibility.");
  Transmit(door, std::string(kAnsiPrefix) + "2J");
  BlankLines(door, 3);
  for (const char* line : {
           "Your screen length or lack of ANSI indicates the potential for trouble with",
           "this program. Please read the following before you go on.",
           "",
           "This program relocates the cursor on your screen with ANSI cursor-position",
           "sequences and needs a screen of at least 23 lines. It sends you no colours,",
           "only the sequences that move the cursor to a row and a column, so your",
           "terminal must understand those sequences.",
           "",
           "A short test follows. The name of this program should appear in the upper",
           "left corner of your screen. If it does not, answer N to the question that",
           "follows to abort, and the sysop will find another way to validate you.",
       })
    SendLine(door, colour::LightGrey, colour::Black, line);
  door.machine.clock.WaitSeconds(2);
  // The row is saved before the jump to row 1, column 1, so the cursor can return to where the
  // explanation ended.
  const int row = door.machine.screen.CursorRow();
  GotoRowCol(door, 1, 1);
  SendLine(door, colour::LightGrey, colour::Black,
           "CALL-SENTINEL <------- Relocation testing, row 1, col 1.");
  GotoRowCol(door, row, 1);
  BlankLines(door, 1);
  door.machine.clock.WaitSeconds(2);

  door.InactivityLimit = 120;
  const std::optional<char> key =
      PromptKey(door, colour::LightGrey, colour::Black, "Do you wish to continue? (Y/n):", "YyNn\r",
                PromptEnd::NewLine);
  // No key at all (no answer within the limit set above) ends the session without the advice text.
  if (!key) throw SessionStop{};
  BlankLines(door, 1);
  if (*key == 'N' || *key == 'n') {
    LogLine(door, "  User indicated trouble with ANSI relocation. Terminating.");
    SendLine(door, colour::LightGrey, colour::Black,
             "Please leave a comment to the sysop and tell him of your trouble with");
    SendLine(door, colour::LightGrey, colour::Black,
             "ANSI relocation/screen lengths. He will validate you with an alternate");
    SendLine(door, colour::LightGrey, colour::Black, "method.");
    // The pause leaves the advice on the caller's screen before the session ends.
    door.machine.clock.WaitSeconds(7);
    throw SessionStop{};
  }
  LogLine(door, "  User opted to continue following ANSI compatibility testing.");
  ClearScreen(door, colour::LightGrey, colour::Black);
}

void ShowWelcomeFile(Door& door) {
  const WelcomeFileNames names = WelcomeFileNamesFor(door.cfg);
  std::filesystem::path file =
      ResolvePath(door.drop.AnsiFlag != 0 ? names.ans : names.asc, door.work_dir);
  if (door.drop.AnsiFlag != 0 && !FileExists(file)) file = ResolvePath(names.asc, door.work_dir);
  if (!FileExists(file)) return;
  // A lost carrier during the file ends the session once the file is logged as sent: the
  // briefing that follows would begin by clearing the screen of a modem in command mode.
  ShowTextFile(door, file);
  LogLine(door, "  Welcome file sent.");
  if (!CarrierPresent(door)) throw SessionStop{};
}

void LockOutCaller(Door& door) {
  ExitInfoRecord& rec = door.exit_info;
  // Level 0 is written together with the screened numbers, so the stored record keeps the barred
  // numbers.
  rec.SetSecurityLevel(0);
  rec.SetDataPhone(door.session.DataNumber);
  rec.SetVoicePhone(door.session.VoiceNumber);
  // Whether or not the write succeeds, the session ends at the throw below; only the log text and
  // the local report differ.
  if (WriteExitInfo(door)) {
    LogLine(door,
            "  User locked off system at " + ClockTimeText(door) + " due to bad phone number.");
  } else {
    // The BBS reads the old record back: the caller keeps his level.
    LogLine(door, "  !!! Lock-out NOT saved at " + ClockTimeText(door) +
                      ": the user keeps his old record despite a bad phone number. !!!");
    ShowLocal(door, "EXITINFO.BBS could not be written: the caller was NOT locked off.");
    CopyReportLine(door, "EXITINFO.BBS could not be written: the caller was NOT locked off.");
    door.machine.clock.WaitSeconds(3);
  }
  throw SessionStop{};
}

void LocalStop(Door& door) {
  TextScreen& screen = door.machine.screen;
  screen.SetColour(colour::LightGrey, colour::Black);
  screen.ClearTextArea();
  ShowLocal(door, "This is as far as a local display of capabilities can go.");
  ShowLocal(door, "");
  ShowLocal(door, "(Press any key)");
  const std::int32_t start = NowSeconds(door);
  // Waits until any key is pressed or 320 seconds have elapsed, whichever comes first.
  while (ElapsedSeconds(door, start) < 320 && !door.machine.keyboard.ReadKey()) {
  }
  throw SessionStop{};
}

void HangUpForCallBack(Door& door) {
  ShowLocal(door, "");
  // The pause between hang-up attempts is 2; attempts repeat while a carrier remains, so this
  // returns only once the line is dropped.
  HangUpWhileCarrier(door, 2);
  ShowLocal(door, "");
}

}  // namespace cs
