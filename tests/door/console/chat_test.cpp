/*
 * Tests sysop chat in the simulated door. Hot keys and typed text are scheduled at fixed seconds,
 * and screens are captured with Later while a prompt or SysopChat runs. The tests check what both
 * screens show, how words wrap at the margin, that only the sysop ends a chat and how a lost
 * carrier ends it. They also check that chat time is given back to the session deadline and that
 * hot keys pressed during a chat act or wait their turn.
 */
#include "door/console/chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "sysop_fixture.h"

namespace cs {
namespace {

// Pressed by the sysop, Ctrl-X ends the chat in ChatTyping; the same byte typed by the caller does
// not (OnlyTheSysopEndsIt).
const Key kCtrlX{24, 0};

// Removes trailing blanks; on an all-blank row find_last_not_of gives npos, npos + 1 wraps to 0,
// and the whole row is erased.
std::string Trimmed(const TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class Chat : public PromptUnderWay {};

TEST_F(Chat, BreaksIntoAPromptAndGivesBothScreensAndTheTimeBack) {
  SendLine(door, Colour::LightGrey, Colour::Black, "Line one");
  SendLine(door, Colour::LightGrey, Colour::Black, "Line two");
  std::vector<Cell> local_before;
  std::vector<std::string> caller_before_rows;
  // Snapshots both screens before Alt-C at second 5, so that their restoration after the chat can
  // be checked.
  Later(1, [&] {
    local_before = m.screen.ReadRect({1, 1, 23, 80});
    for (int row = 1; row <= 23; ++row) caller_before_rows.push_back(caller.Screen().RowText(row));
  });
  SysopPresses(5, kAltC);
  TextScreen local_chat, caller_chat;
  std::string band_in_chat;
  Later(6, [&] { band_in_chat = door.status.text; });
  CallerTypes(7, "hi");
  SysopTypes(8, "yo");
  Later(9, [&] {
    local_chat = m.screen;
    caller_chat = caller.Screen();
  });
  // Esc at 245 ends the chat, and EXITING CHAT MODE shows for about three seconds, so the chat
  // spans 5 to 248: 243 seconds are added back to the deadline, and the prompt's 120 seconds run
  // out near 368.
  SysopPresses(245, kEscKey);
  TextScreen local_leaving;
  Later(246, [&] { local_leaving = m.screen; });
  const std::int32_t deadline = door.drop.SessionDeadline;

  Ask();

  for (const TextScreen* s : {&local_chat, &caller_chat}) {
    EXPECT_EQ(Trimmed(*s, 1), "Hello, John Doe, this is Joe Sysop!");
    EXPECT_EQ(s->At(1, 1).attr, 0x0C);  // light red
    EXPECT_EQ(Trimmed(*s, 2), "");
    EXPECT_EQ(Trimmed(*s, 3), "hiyo");
    EXPECT_EQ(s->At(3, 1).attr, 0x0E);  // the caller's text in yellow
    EXPECT_EQ(s->At(3, 3).attr, 0x0B);  // the sysop's in light cyan
  }
  EXPECT_NE(band_in_chat.find("  TIME SUSPENDED  Thanks"), std::string::npos);
  EXPECT_EQ(Trimmed(local_leaving, 5), "EXITING CHAT MODE.");
  EXPECT_EQ(local_leaving.At(5, 1).attr, 0x0E);

  // Rows 1-23 of both screens are back, row 24 is blank, the cursor is at the prompt.
  EXPECT_EQ(m.screen.ReadRect({1, 1, 23, 80}), local_before);
  // The caller's copy gets the same characters back (its colours are repainted as the local
  // screen's attributes allow).
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(caller.Screen().RowText(row), caller_before_rows[row - 1]);
  EXPECT_EQ(Trimmed(m.screen, 24), "");
  EXPECT_EQ(caller.Row(24), "");
  // Row 3, column 33 is where the interrupted prompt left its cursor.
  EXPECT_EQ(m.screen.CursorRow(), 3);
  EXPECT_EQ(m.screen.CursorCol(), 33);
  EXPECT_EQ(caller.CursorRow(), 3);
  EXPECT_EQ(caller.CursorCol(), 33);
  // The four minutes of chat are given back, and the prompt counted its 120 seconds afresh.
  EXPECT_EQ(door.drop.SessionDeadline - deadline, 243);
  EXPECT_TRUE(timed_out);
  EXPECT_NEAR(m.clock.Now(), At(248 + 120), 1.0);
  EXPECT_TRUE(door.TimeRunning);
  EXPECT_EQ(Log(), "");
}

struct WrapCase {
  const char* name;
  std::string typed;
  std::vector<std::string> rows;  // rows 3 on, as both screens show them
};

class ChatTyping : public SysopTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ChatTyping, ShowsTheSameLinesOnBothScreens) {
  const WrapCase& c = GetParam();
  SysopTypes(1, c.typed);
  TextScreen local, remote;
  Later(2, [&] {
    local = m.screen;
    remote = caller.Screen();
  });
  SysopPresses(3, kCtrlX);
  SysopChat(door);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const int row = 3 + static_cast<int>(i);
    EXPECT_EQ(Trimmed(local, row), c.rows[i]) << "local row " << row;
    EXPECT_EQ(Trimmed(remote, row), c.rows[i]) << "caller's row " << row;
  }
  // The row after the last expected one must be blank, so nothing spills past the wrapped text.
  EXPECT_EQ(Trimmed(local, 3 + static_cast<int>(c.rows.size())), "");
}

const std::string x70(70, 'x');

// By these cases the margin falls after column 77: a 78th character with no blank before it is
// dropped, a word crossing it moves down, and a tab pads to the next stop (column 3 to column 8)
// only left of column 73.
INSTANTIATE_TEST_SUITE_P(
    WordWrap, ChatTyping,
    ::testing::Values(
        WrapCase{"WordReachingTheMarginMovesDown", x70 + " abcdefghij", {x70, "abcdefghij"}},
        WrapCase{"LineWithoutBlankDropsTheMarginCharacter",
                 std::string(78, 'y') + "z",
                 {std::string(77, 'y'), "z"}},
        WrapCase{"BlankAtTheMarginCarriesTheWord", x70 + " abcdef" + " k", {x70, "abcdef k"}},
        WrapCase{"TwoBlanksAtTheMarginCarryNothing",
                 std::string(76, 'x') + "  k",
                 {std::string(76, 'x'), "k"}},
        WrapCase{"BackspaceWorksOnTheCarriedWord", x70 + " abcdefg\b\b", {x70, "abcde"}},
        WrapCase{"TabLeftOfColumn73", "ab\tc", {"ab     c"}},
        WrapCase{"TabFromColumn73DoesNothing",
                 std::string(72, 'x') + "\tk",
                 {std::string(72, 'x') + "k"}},
        WrapCase{"BackspaceInColumnOneDoesNothing", "\bab\bc", {"ac"}},
        WrapCase{"EnterContinuesTwoLinesDown", "ab\rcd", {"ab", "", "cd"}},
        WrapCase{"ControlAndHighCodesAreIgnored",
                 "a\x01\xb0"
                 "b",
                 {"ab"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The caller's Esc and Ctrl-X are ignored, and only the q appears; the chat lasts until the
// sysop's Esc at 6 plus its closing pause, hence at least second 9.
TEST_F(Chat, OnlyTheSysopEndsIt) {
  CallerTypes(2, "\x1b\x18q");
  SysopPresses(6, kEscKey);
  TextScreen during;
  Later(4, [&] { during = m.screen; });
  SysopChat(door);
  EXPECT_EQ(Trimmed(during, 3), "q");
  EXPECT_GE(m.clock.Now(), At(9));
}

// In local mode the caller's keys are ignored and nothing at all is sent down the line.
TEST_F(Chat, InLocalModeOnlyTheLocalKeyboardCountsAndNothingIsSent) {
  door.session.LocalMode = true;
  CallerTypes(2, "zz");
  SysopTypes(3, "ab");
  TextScreen during;
  Later(4, [&] { during = m.screen; });
  SysopPresses(6, kEscKey);
  SysopChat(door);
  EXPECT_EQ(Trimmed(during, 1), "Hello, John Doe, this is Joe Sysop!");
  EXPECT_EQ(Trimmed(during, 3), "ab");
  EXPECT_EQ(caller.Received(), "");
}

struct LossCase {
  const char* name;
  bool sysop_hangs_up;
};

class ChatLoss : public Chat, public ::testing::WithParamInterface<LossCase> {};

// The chat opens at 5; at 10 either the sysop hangs up with Alt-H or the caller drops the line.
TEST_P(ChatLoss, LostCarrierEndsTheChatAndThenTheWait) {
  SysopPresses(5, kAltC);
  if (GetParam().sysop_hangs_up)
    SysopPresses(10, kAltH);
  else
    Later(10, [&] { caller.HangUp(); });
  bool lost_shown = false;
  // Polled every quarter second: the loss message must appear on the local screen while the caller
  // has received no LOST.
  for (double t = 10; t < 15; t += 0.25)
    Later(t, [&] {
      const std::string text = m.screen.Text();
      const auto at = text.find("CARRIER HAS BEEN LOST!!");
      // On the local screen only, blinking white.
      if (at != std::string::npos && caller.Received().find("LOST") == std::string::npos)
        lost_shown = true;
    });
  Ask();
  EXPECT_TRUE(timed_out);
  EXPECT_TRUE(lost_shown);
  EXPECT_LT(m.clock.Now(), At(20));
  // Only a hang-up by the sysop writes a log line.
  EXPECT_EQ(Log(),
            GetParam().sysop_hangs_up ? "  Operator terminated connection from console.\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Carrier, ChatLoss,
                         ::testing::Values(LossCase{"CallerHangsUp", false},
                                           LossCase{"SysopHangsUp", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The sysop's return question (Alt-X) is his alone, but a chat opened while it waits is a
// chat with the caller: it reaches him, and it ends when he hangs up.
TEST_F(Chat, OpenedDuringTheReturnQuestionItIsWithTheCallerAndEndsWhenHeHangsUp) {
  // Alt-X at 5 asks the return question, Alt-C at 7 opens a chat over it, and the caller hangs up
  // at 10, so the sysop's n at 12 finds no question left.
  m.clock.SetRunawayLimit(1000);
  SysopPresses(5, kAltX);
  SysopPresses(7, kAltC);
  CallerTypes(9, "hi");
  Later(10, [&] { caller.HangUp(); });
  SysopTypes(12, "n");
  std::string lost_row;
  // The loss message sits two rows above the cursor once the line has gone.
  Later(11, [&] { lost_row = Trimmed(m.screen, m.screen.CursorRow() - 2); });
  Ask();
  EXPECT_TRUE(timed_out);
  EXPECT_LT(m.clock.Now(), At(20));
  EXPECT_EQ(lost_row, "CARRIER HAS BEEN LOST!!");
  const std::string seen = caller.Received();
  EXPECT_NE(seen.find("Hello, John Doe, this is Joe Sysop!"), std::string::npos);
  EXPECT_EQ(seen.find("Return user to BBS?"), std::string::npos);
  EXPECT_EQ(Log(), "");
}

// Alt-A acts during the first chat, while the second Alt-C waits; Alt-X asks its question on row
// 24 and the n at 16 clears it. The ok at 18 is typed into the first chat, which Esc closes at 23;
// the second chat then opens empty and closes at 33, and the caller's Y at 40 answers the prompt.
TEST_F(Chat, OtherHotKeysActInChatWhileItsOwnWaitsUntilItEnds) {
  SysopPresses(5, kAltC);
  SysopPresses(10, kAltA);
  SysopPresses(12, kAltC);  // held back: a second chat follows the first
  SysopPresses(14, kAltX);
  SysopTypes(16, "n");
  TextScreen asking, after_answer, second_chat;
  Later(15, [&] { asking = m.screen; });
  Later(17, [&] { after_answer = m.screen; });
  SysopTypes(18, "ok");
  SysopPresses(20, kEscKey);
  Later(25, [&] { second_chat = m.screen; });
  SysopPresses(30, kEscKey);
  CallerTypes(40, "Y");
  const std::int32_t deadline = door.drop.SessionDeadline;

  Ask();

  EXPECT_FALSE(timed_out);
  EXPECT_EQ(answer, 'Y');
  EXPECT_EQ(asking.RowText(24).substr(0, 26), "Return user to BBS? (N/y):");
  EXPECT_EQ(Trimmed(after_answer, 24), "");
  EXPECT_EQ(Trimmed(second_chat, 1), "Hello, John Doe, this is Joe Sysop!");
  EXPECT_EQ(Trimmed(second_chat, 3), "");
  // One minute more, plus both chats (5 to 23 and 23 to 33 seconds) given back.
  EXPECT_EQ(door.drop.SessionDeadline - deadline, 60 + 18 + 10);
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace cs
