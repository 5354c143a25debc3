#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "door/base/session_stop.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "door/console/text_file.h"
#include "sysop_fixture.h"

namespace cs {
namespace {

// Hot keys pressed while the door waits at a prompt for the caller's answer.
class HotKeysInAPrompt : public PromptUnderWay {};

TEST_F(HotKeysInAPrompt, MinuteKeysMoveTheDeadlineAlsoInLocalMode) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "remote");
    door.session.LocalMode = local;
    const std::int32_t deadline = door.drop.SessionDeadline;
    const double t = m.clock.Now() - started;
    for (int i = 0; i < 3; ++i) SysopPresses(t + 5, kAltA);
    SysopPresses(t + 6, kAltS);
    if (local)
      SysopTypes(t + 10, "Y");
    else
      CallerTypes(t + 10, "Y");
    Ask();
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(answer, 'Y');
    EXPECT_EQ(door.drop.SessionDeadline, deadline + 120);
  }
  // Two rounds of two minutes more.
  EXPECT_NE(door.status.text.find("Min left: 48  "), std::string::npos) << door.status.text;
  EXPECT_EQ(Log(), "");
}

TEST_F(HotKeysInAPrompt, HangUpKeyDropsTheCaller) {
  SysopPresses(5, kAltH);
  Ask();
  EXPECT_TRUE(timed_out);  // the prompt met the lost carrier
  EXPECT_FALSE(modem.Carrier());
  EXPECT_EQ(m.screen.RowText(1).substr(0, 12), "Hanging up. ");
  EXPECT_EQ(Log(), "  Operator terminated connection from console.\r\n");
}

TEST_F(HotKeysInAPrompt, HangUpKeyDoesNothingInLocalMode) {
  door.session.LocalMode = true;
  SysopPresses(5, kAltH);
  SysopTypes(8, "n");
  Ask();
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(answer, 'n');
  EXPECT_EQ(m.screen.Text().find("Hanging up."), std::string::npos);
  EXPECT_EQ(Log(), "");
}

TEST_F(HotKeysInAPrompt, KeyPressedJustBeforeTheWaitActsOnceThePromptReadsIt) {
  // A terminal cannot tell when a key was pressed relative to the refresh, so a hot key
  // already typed when the prompt starts acts at the prompt's first read instead of being
  // lost as an ordinary key.
  const std::int32_t deadline = door.drop.SessionDeadline;
  SysopPresses(0, kAltA);
  CallerTypes(3, "y");
  Ask();
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(door.drop.SessionDeadline, deadline + 60);
}

TEST_F(SysopTest, HotKeysActWhileTheWelcomeFileWaitsForEnter) {
  std::ofstream(dir / "CSWELCUM.ASC", std::ios::binary)
      << "Welcome to the board!\r\nPress ENTER to continue.\r\n";
  const std::int32_t deadline = door.drop.SessionDeadline;
  SysopPresses(3, kAltA);
  SysopPresses(5, kAltC);
  SysopTypes(7, "hello");
  TextScreen in_chat;
  Later(8, [&] { in_chat = caller.Screen(); });
  SysopPresses(10, Key{kEsc, 0});  // chat from 5 to 13
  SysopPresses(20, kAltX);
  SysopTypes(22, "N");
  CallerTypes(30, "\r");

  EXPECT_EQ(ShowTextFile(door, dir / "CSWELCUM.ASC"), TextFileResult::Shown);
  EXPECT_NEAR(m.clock.Now(), At(30), 0.5);
  EXPECT_EQ(in_chat.RowText(3).substr(0, 6), "hello ");
  for (const TextScreen* screen : {static_cast<const TextScreen*>(&m.screen), &caller.Screen()}) {
    EXPECT_EQ(screen->RowText(1).substr(0, 22), "Welcome to the board! ");
    EXPECT_EQ(screen->RowText(2).substr(0, 25), "Press ENTER to continue. ");
    EXPECT_EQ(screen->RowText(24), std::string(80, ' '));
  }
  EXPECT_EQ(door.drop.SessionDeadline - deadline, 60 + 8);
  EXPECT_FALSE(door.session.LocalMode);
  EXPECT_EQ(Log(), "");
}

struct ReturnCase {
  const char* name;
  std::string answer;
  bool ends;
};

class ReturnToBbs : public HotKeysInAPrompt, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnToBbs, AsksTheSysopAloneOnRow24) {
  SendLine(door, Colour::LightGrey, Colour::Black, "Some text the caller reads.");
  SysopPresses(5, kAltX);
  TextScreen asking;
  std::size_t sent_before = 0, sent_after = 0;
  int row = 0, col = 0;
  Later(4.9, [&] { sent_before = caller.Received().size(); });
  Later(6, [&] { asking = m.screen; });
  SysopTypes(8, GetParam().answer);
  Later(9, [&] {
    sent_after = caller.Received().size();
    row = m.screen.CursorRow();
    col = m.screen.CursorCol();
  });
  CallerTypes(12, "Y");

  if (GetParam().ends) {
    EXPECT_THROW(Ask(), SessionStop);
    EXPECT_EQ(Log(), "  Operator terminated session from console.\r\n");
    EXPECT_FALSE(door.session.LocalMode);
    EXPECT_TRUE(modem.Carrier());  // the caller goes back to the BBS on line
  } else {
    Ask();
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(answer, 'Y');  // the interrupted prompt carried on
    EXPECT_EQ(Log(), "");
    EXPECT_FALSE(door.session.LocalMode);
    EXPECT_EQ(m.screen.RowText(24), std::string(80, ' '));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 33);                  // back after "Do you wish to continue? (Y/n): "
    EXPECT_EQ(sent_after, sent_before);  // the caller saw nothing of the question
  }
  EXPECT_EQ(asking.RowText(24).substr(0, 27), "Return user to BBS? (N/y): ");
  EXPECT_EQ(asking.At(24, 1).attr, 0x0F);
}

INSTANTIATE_TEST_SUITE_P(Answers, ReturnToBbs,
                         ::testing::Values(ReturnCase{"No", "N", false},
                                           ReturnCase{"Enter", "\r", false},
                                           ReturnCase{"Yes", "y", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace cs
