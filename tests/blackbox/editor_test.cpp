// The built editor under a pseudo-terminal: the sysop changes a setting on each page and
// saves, and the real door then runs a whole session with the new values; the shell and back;
// a save into a folder the editor may not write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "config/settings.h"
#include "config/settings_file.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/board.h"

namespace cs::blackbox {
namespace {

constexpr const char* kDown = "\033[B";
constexpr const char* kLeftKey = "\033[D";
constexpr const char* kRightKey = "\033[C";
constexpr const char* kCtrlEnd = "\033[1;5F";
constexpr const char* kEscKey = "\033";

std::string Times(const char* key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

// Steps of a sysop at the editor: keys, then the text the screen must show before going on.
void Step(DoorProcess& editor, const std::string& keys, std::string_view then) {
  if (!keys.empty()) editor.Type(keys);
  ASSERT_TRUE(editor.WaitForScreen(then, 20)) << "waiting for \"" << then << "\"\n"
                                              << editor.Screen().Text();
}

// The main menu is back (after Esc a short pause lets the terminal's ESC stand alone).
void BackToMainMenu(DoorProcess& editor) {
  editor.Type(kEscKey);
  Step(editor, "", " MAIN MENU ");
}

TEST(EditorBlackBox, OneSettingOnEachPageThenTheDoorRunsWithThem) {
  TempFolder bbs, work;
  Settings s = CallBackSettings();
  s[Setting::NewUserSecurity] = "2000";  // Ctrl-End must clear it: typing over gives 5000
  bbs.Write("CS.CFG", CfgBytes(s));
  {
    DoorProcess editor(CS_EDITOR_BINARY, bbs.path(), {});
    Step(editor, "", "Easy Configuration for CALL-SENTINEL");
    Step(editor, " ", " MAIN MENU ");
    // System page: New User Security 50.
    Step(editor, "\r", " SYSTEM MENU ");
    Step(editor, Times(kDown, 8) + "\r", "New user security level will be:");
    Step(editor, std::string(kCtrlEnd) + "50\r", "The security level a user should have");
    BackToMainMenu(editor);
    // Modem page: pulse dialing.
    Step(editor, std::string(kDown) + "\r", " MODEM RELATED ");
    Step(editor, Times(kDown, 3) + "\r", "Use TONE dialing?");
    Step(editor, std::string(kRightKey) + "\r", "Use TONE or PULSE dialing?");
    BackToMainMenu(editor);
    // Dialing page: PBX dialing on, one second after the code.
    Step(editor, std::string(kDown) + "\r", " DIALING ");
    Step(editor, std::string(kDown) + "\r", "Use PBX dialing?");
    Step(editor, std::string(kLeftKey) + "\r", "Do you want to use PBX dialing");
    Step(editor, std::string(kDown) + "\r", "PBX dialing wait time:");
    Step(editor, std::string(kCtrlEnd) + "1\r", "Seconds to wait after sending PBX code.");
    BackToMainMenu(editor);
    Step(editor, Times(kDown, 2) + "\r", "CS.CFG has been updated.");
    EXPECT_EQ(editor.WaitExit(20), 0);
    EXPECT_TRUE(editor.Screen().Shows("the file name CSOLD.CFG."));
  }
  Settings expected = s;
  expected[Setting::NewUserSecurity] = "50";
  expected[Setting::DialMethod] = " 1";
  expected[Setting::PbxDialing] = " 1";
  expected[Setting::PbxDelay] = "1";
  EXPECT_EQ(bbs.Read("CS.CFG"), FormatSettings(expected));
  EXPECT_EQ(bbs.Read("CSOLD.CFG"), CfgBytes(s));

  LayOutCaller(bbs);
  ModemSimProcess sim(work.path(), CallBackCaller());
  DoorProcess door(bbs.path(), {{"CS_COM2", sim.Url()}});
  ASSERT_EQ(door.WaitExit(150), 0) << door.Screen().Text() << "\n" << bbs.Read("cs.log");
  // Pulse dialing through the PBX with one pause, and the new level in the user's record.
  EXPECT_TRUE(sim.HasEvent("dial P9-,555-1234")) << ::testing::PrintToString(sim.Events());
  EXPECT_EQ(static_cast<unsigned char>(bbs.Read("EXITINFO.BBS")[ExitInfoRecord::kSecurityLevel]),
            50);
}

TEST(EditorBlackBox, ShellRoundTripComesBackToTheSameScreen) {
  TempFolder bbs;
  bbs.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  bbs.Write("shell.sh",
            "#!/bin/sh\necho in the sysop shell\nread answer\necho \"$answer\" > shell.out\n");
  fs::permissions(bbs / "shell.sh", fs::perms(0755));
  DoorProcess editor(CS_EDITOR_BINARY, bbs.path(),
                     {{"SHELL", (bbs / "shell.sh").string()}, {"COMSPEC", "C:\\COMMAND.COM"}});
  Step(editor, "", "Easy Configuration for CALL-SENTINEL");
  Step(editor, " ", " MAIN MENU ");
  Step(editor, Times(kDown, 3), "Drop to DOS and return.");
  const std::string before = editor.Screen().Text();
  Step(editor, "\r", "in the sysop shell");
  EXPECT_TRUE(editor.Screen().Shows("Enter EXIT to return to CSCFG . . .."));
  Step(editor, "exit\r", " MAIN MENU ");
  // The same screen, "Shell to DOS" (row 10) highlighted again: red on light grey.
  ASSERT_TRUE(editor.WaitUntil(
      [&] { return editor.Screen().Text() == before && editor.Screen().At(10, 35).bg == 7; }, 10))
      << editor.Screen().Text() << "\n-- before --\n"
      << before;
  EXPECT_EQ(bbs.Read("shell.out"), "exit\n");
  Step(editor, std::string(kDown) + kDown + "\r", "CSCFG has been aborted.");
  EXPECT_EQ(editor.WaitExit(20), 0);
}

TEST(EditorBlackBox, ATerminalThatShrinksInADialogIsToldAndKeysWaitForItToGrow) {
  TempFolder bbs;
  bbs.Write("CS.CFG", CfgBytes(Settings::Defaults()));
  DoorProcess editor(CS_EDITOR_BINARY, bbs.path(), {});
  Step(editor, "", "Easy Configuration for CALL-SENTINEL");
  Step(editor, " ", " MAIN MENU ");
  Step(editor, "\r", " SYSTEM MENU ");
  Step(editor, "\r", "Enter Your Name:");
  editor.Resize(20, 60);
  Step(editor, "", "This screen needs 80 x 25.");
  editor.Type("xyz");                           // typed blind: dropped
  editor.WaitUntil([] { return false; }, 0.5);  // the editor reads them meanwhile
  editor.Resize(25, 80);
  Step(editor, "", "Your Name__");
  EXPECT_FALSE(editor.Screen().Shows("xyz"));
  Step(editor, "\r", "Your noble name, Oh Sysop.");
  BackToMainMenu(editor);
  Step(editor, Times(kDown, 4) + "\r", "CS.CFG has been updated.");
  EXPECT_EQ(editor.WaitExit(20), 0);
  EXPECT_EQ(bbs.Read("CS.CFG"), CfgBytes(Settings::Defaults()));
}

// Started on a terminal that is too small, the sysop is told how to leave, and Ctrl-C leaves
// without writing anything.
TEST(EditorBlackBox, OnATerminalTooSmallCtrlCLeavesWithoutSaving) {
  TempFolder bbs;
  DoorProcess editor(CS_EDITOR_BINARY, bbs.path(), {}, 20, 60);
  Step(editor, "", "Ctrl-C leaves without saving.");
  editor.Type("\x03");
  EXPECT_EQ(editor.WaitExit(20), 1);
  EXPECT_FALSE(bbs.Exists("CS.CFG"));
}

TEST(EditorBlackBox, SaveIntoAFolderItMayNotWriteSaysWhyAndLosesNothing) {
  TempFolder bbs;
  const std::string original = CfgBytes(Settings::Defaults());
  bbs.Write("CS.CFG", original);
  fs::permissions(bbs / "CS.CFG", fs::perms(0644));
  fs::permissions(bbs.path(), fs::perms(0555));
  {
    DoorProcess editor(CS_EDITOR_BINARY, bbs.path(), {}, 25, 80, /*unprivileged=*/true);
    Step(editor, "", "Easy Configuration for CALL-SENTINEL");
    Step(editor, " ", " MAIN MENU ");
    Step(editor, "\r", " SYSTEM MENU ");
    Step(editor, "\r", "Enter Your Name:");
    Step(editor, std::string(kCtrlEnd) + "Kept Name\r", "Your noble name, Oh Sysop.");
    BackToMainMenu(editor);
    Step(editor, Times(kDown, 4) + "\r", "CSOLD.CFG cannot be written: Permission denied.");
    EXPECT_TRUE(editor.Screen().Shows("[ Not Saved ]"));
    EXPECT_FALSE(editor.Seen("has been updated"));
    Step(editor, "x", "Save any changes made and exit immediately.");
    Step(editor, std::string(kDown) + "\r", "CSCFG has been aborted.");
    EXPECT_EQ(editor.WaitExit(20), 0);
  }
  fs::permissions(bbs.path(), fs::perms(0755));
  EXPECT_EQ(bbs.Read("CS.CFG"), original);
  EXPECT_FALSE(bbs.Exists("CSOLD.CFG"));
}

// A hang-up of the terminal the editor leads (ssh -t host cscfg, then the line drops) ends it
// with status 1, as for any loss of its terminal, and nothing is saved.
TEST(EditorBlackBox, AHangUpEndsTheEditorWithStatusOne) {
  TempFolder bbs;
  const std::string original = CfgBytes(Settings::Defaults());
  bbs.Write("CS.CFG", original);
  DoorProcess editor(CS_EDITOR_BINARY, bbs.path(), {});
  Step(editor, "", "Easy Configuration for CALL-SENTINEL");
  Step(editor, " ", " MAIN MENU ");
  Step(editor, "\r", " SYSTEM MENU ");
  editor.HangUp();
  EXPECT_EQ(editor.WaitExit(20), 1);
  EXPECT_EQ(bbs.Read("CS.CFG"), original);
  EXPECT_FALSE(bbs.Exists("CSOLD.CFG"));
}

// A terminal the editor cannot draw on is refused plainly, and nothing is written.
TEST(EditorBlackBox, ATerminalThatCannotPlaceTheCursorIsRefused) {
  struct Case {
    const char* term;
    const char* says;
  };
  for (const Case& c :
       {Case{"dumb", "cscfg: the terminal (TERM=dumb) cannot place the cursor; a full-screen"},
        Case{"no-such-terminal", "cscfg: the terminal could not be set up."}}) {
    SCOPED_TRACE(c.term);
    TempFolder bbs;
    DoorProcess editor(CS_EDITOR_BINARY, bbs.path(), {{"TERM", c.term}});
    EXPECT_EQ(editor.WaitExit(20), 1);
    EXPECT_NE(editor.Output().find(c.says), std::string::npos) << editor.Output();
    EXPECT_FALSE(editor.Seen("CALL-SENTINEL"));
    EXPECT_FALSE(bbs.Exists("CS.CFG"));
  }
}

}  // namespace
}  // namespace cs::blackbox
