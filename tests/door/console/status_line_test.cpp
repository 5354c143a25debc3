#include "door/console/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/base/session_stop.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "sysop_fixture.h"

namespace cs {
namespace {

const std::string kHead = "Call-Sentinel 1.2  User - John Doe  SecLvl - 10  ";

class StatusLine : public SysopTest {
 protected:
  using SysopTest::SysopTest;
  // Refreshes the way every wait loop does, until the given moment.
  void RefreshUntil(double seconds) {
    while (m.clock.Now() < At(seconds)) {
      if (!door.TimeRunning) m.clock.Advance(0.1);
      RefreshStatusLine(door);
    }
  }
  int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

struct BandCase {
  const char* name;
  bool local;
  int connect, port;
  bool running;
  std::string speed, time;
};

TEST_F(StatusLine, BandShowsWhoIsOnlineAndTheTimeLeft) {
  const std::vector<BandCase> cases = {
      {"remote caller", false, 2400, 2400, true, "Baud - 2400", "Min left: 45  "},
      {"local caller", true, 0, 0, true, "LOCAL", "Min left: 45  "},
      {"slow caller on a port locked at 38000", false, 2400, 38000, true, "Baud - 2400",
       "Min left: 45  "},
      {"caller at the locked 38000", false, 38000, 38000, true, "Baud - 38k", "Min left: 45  "},
      {"fast unlocked caller", false, 19200, 19200, true, "Baud - 19200", "Min left: 45  "},
      {"time suspended", false, 2400, 2400, false, "Baud - 2400", "TIME SUSPENDED  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    door.status = StatusState{};
    door.session.LocalMode = c.local;
    door.session.ConnectSpeed = c.connect;
    door.session.PortSpeed = c.port;
    door.TimeRunning = c.running;
    RefreshStatusLine(door);
    const std::string text = kHead + c.speed + "  Entered: 12:00  " + c.time + "Thanks for using ";
    EXPECT_EQ(door.status.text, text);
    EXPECT_EQ(m.screen.RowText(25), text.substr(0, 80));
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(m.screen.At(25, col).attr, 112);
  }
}

TEST_F(StatusLine, MinutesLeftAreTruncatedTowardsZero) {
  const std::vector<std::pair<int, std::string>> cases = {
      {2700, "Min left: 45  "}, {2699, "Min left: 44  "}, {59, "Min left: 0  "},
      {-59, "Min left: 0  "},   {-60, "Min left:-1  "},   {-150, "Min left:-2  "},
  };
  for (const auto& [offset, item] : cases) {
    SCOPED_TRACE(offset);
    door.status = StatusState{};
    door.status.warning_shown = door.status.expiry_handled = true;
    door.drop.SessionDeadline = static_cast<std::int32_t>(m.clock.Now()) + offset;
    RefreshStatusLine(door);
    EXPECT_NE(door.status.text.find("  " + item + "Thanks"), std::string::npos) << door.status.text;
  }
}

TEST_F(StatusLine, BandScrollsOneCharacterASecondAsARing) {
  door.TimeRunning = false;
  const std::string text = kHead + "Baud - 2400  Entered: 12:00  TIME SUSPENDED  Thanks for using ";
  ASSERT_EQ(text.size(), 111u);
  std::vector<std::string> bands;
  std::vector<double> when;
  while (bands.size() < 113) {
    m.clock.Advance(0.1);
    RefreshStatusLine(door);
    if (bands.empty() || m.screen.RowText(25) != bands.back()) {
      bands.push_back(m.screen.RowText(25));
      when.push_back(m.clock.Now());
    }
  }
  EXPECT_EQ(bands[0], text.substr(0, 80));
  EXPECT_EQ(bands[1], text.substr(1, 80));
  EXPECT_EQ(bands[31], text.substr(31));  // exactly 80 characters left
  EXPECT_EQ(bands[32], text.substr(32) + "C");
  EXPECT_EQ(bands[40],
            "vl - 10  Baud - 2400  Entered: 12:00  TIME SUSPENDED  Thanks for using Call-Sent");
  EXPECT_EQ(bands[100],
            " for using Call-Sentinel 1.2  User - John Doe  SecLvl - 10  Baud - 2400  Entered");
  EXPECT_EQ(bands[110], " " + text.substr(0, 79));
  EXPECT_EQ(bands[111], bands[0]);
  EXPECT_NEAR(when[111] - when[0], 111.0, 0.5);  // once a second
}

TEST_F(StatusLine, WarnsOnceWhenTwoMinutesAreLeftEvenAfterMoreTimeWasGiven) {
  door.drop.SessionDeadline = static_cast<std::int32_t>(At(120));
  // The window opens over text both screens show.
  GotoRowCol(door, 11, 1);
  SendText(door, Colour::LightGrey, Colour::Black, std::string(79, '.'));
  const auto local_before = m.screen.ReadRect(kTextArea);
  const auto caller_before = caller.Screen().ReadRect(kTextArea);
  TextScreen local_during, caller_during;
  Later(1, [&] {
    local_during = m.screen;
    caller_during = caller.Screen();
  });
  CallerTypes(3, "\r");
  RefreshUntil(5);

  // "Less than 2 minutes left. Hurry up!" is 35 long: interior columns 21-57 on row 11.
  for (const TextScreen* screen : {&local_during, &caller_during}) {
    EXPECT_EQ(screen->RowText(11).substr(21, 35), "Less than 2 minutes left. Hurry up!");
    EXPECT_EQ(screen->At(10, 20).ch, 213);     // single sides, double top and bottom
    EXPECT_EQ(screen->At(10, 20).attr, 0x1E);  // yellow on blue
    EXPECT_EQ(screen->At(12, 58).ch, 190);
    EXPECT_EQ(screen->At(11, 18).ch, '.');  // the shadow darkens what lies beneath
    EXPECT_EQ(screen->At(11, 18).attr, 8);
  }
  EXPECT_EQ(local_during.At(11, 22).attr, 0x9F);   // blinking white on blue
  EXPECT_EQ(caller_during.At(11, 22).attr, 0x1F);  // the caller's copy does not blink
  // ENTER from the caller closed it; both screens got back what lay beneath.
  EXPECT_EQ(m.screen.ReadRect(kTextArea), local_before);
  EXPECT_EQ(caller.Screen().ReadRect(kTextArea), caller_before);

  for (int i = 0; i < 3; ++i) SysopPresses(6, kAltA);
  RefreshUntil(10);
  EXPECT_EQ(door.drop.SessionDeadline, static_cast<std::int32_t>(At(300)));
  RefreshUntil(250);  // 50 seconds left, and no second warning
  EXPECT_EQ(Count(caller.Received(), "Hurry up!"), 1);
  EXPECT_NE(door.status.text.find("Min left: 0  "), std::string::npos);

  // Alt-S takes it below zero: the next refresh treats the time as expired.
  SysopPresses(251, kAltS);
  CallerTypes(255, " ");
  EXPECT_THROW(RefreshUntil(400), SessionStop);
  // The caller's key closed the window and the session stopped at once.
  EXPECT_LT(m.clock.Now(), At(255.5));
  EXPECT_EQ(Log(), "  User's time limit has expired.\r\n");
  EXPECT_NE(caller.Received().find("Your time for the day has expired."), std::string::npos);
}

struct ExpiryCase {
  const char* name;
  bool call_back_started;
};

class TimeExpiry : public StatusLine, public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(TimeExpiry, InTheMiddleOfAPrompt) {
  door.session.CallBackStarted = GetParam().call_back_started;
  door.drop.SessionDeadline = static_cast<std::int32_t>(At(30));
  door.InactivityLimit = 120;
  std::string log_at_39;
  Later(39, [&] { log_at_39 = Log(); });
  TextScreen during, caller_during;
  Later(32, [&] {
    during = m.screen;
    caller_during = caller.Screen();
  });
  char answer = 0;  // the key the prompt took
  bool timed_out = false;
  auto ask = [&] {
    const std::optional<char> key =
        PromptKey(door, Colour::LightGrey, Colour::Black,
                  "Do you wish to continue? (Y/n):", "YyNn\r", PromptEnd::NewLine);
    timed_out = !key;
    answer = key.value_or(0);
  };

  if (!GetParam().call_back_started) {
    // The caller goes back to the BBS still on line, after the window's 10 seconds.
    EXPECT_THROW(ask(), SessionStop);
    EXPECT_TRUE(modem.Carrier());
    EXPECT_EQ(Log(), "  User's time limit has expired.\r\n");
    EXPECT_EQ(door.InactivityLimit, 10);
  } else {
    // The line is dropped; the prompt meets the lost carrier and gives up.
    ask();
    EXPECT_TRUE(timed_out);
    EXPECT_FALSE(modem.Carrier());
    EXPECT_EQ(Log(), "  User's time limit has expired.\r\n");
  }
  // The window stays for its 10 seconds (nobody answers it), then the log line follows.
  EXPECT_EQ(log_at_39, "");
  EXPECT_EQ(during.RowText(11).substr(22, 34), "Your time for the day has expired.");
  EXPECT_EQ(during.At(11, 23).attr, 0x9F);
  EXPECT_EQ(caller_during.RowText(11).substr(22, 34), "Your time for the day has expired.");
}

INSTANTIATE_TEST_SUITE_P(CallBack, TimeExpiry,
                         ::testing::Values(ExpiryCase{"before the call-back", false},
                                           ExpiryCase{"after the call-back", true}),
                         [](const auto& p) {
                           return p.param.call_back_started ? std::string("AfterCallBack")
                                                            : std::string("BeforeCallBack");
                         });

class AcrossMidnight : public StatusLine {
 protected:
  AcrossMidnight() : StatusLine(23 * 3600 + 58 * 60) {}
};

TEST_F(AcrossMidnight, DeadlineAndTimeOfDayStayOnOneScale) {
  // Ten minutes from 23:58:00: the deadline lies past 86400.
  door.drop.SessionDeadline = static_cast<std::int32_t>(At(600));
  m.clock.SetRunawayLimit(3600);
  std::string text_after_midnight;
  Later(180, [&] { text_after_midnight = door.status.text; });
  TextScreen at_warning;
  Later(490, [&] { at_warning = m.screen; });
  std::string log_at_609;
  Later(609, [&] { log_at_609 = Log(); });
  EXPECT_THROW(RefreshUntil(3000), SessionStop);
  EXPECT_NE(text_after_midnight.find("Entered: 23:58  Min left: 7  "), std::string::npos)
      << text_after_midnight;
  EXPECT_EQ(at_warning.RowText(11).substr(21, 35), "Less than 2 minutes left. Hurry up!");
  // Expired at 00:08:00; the window stays 10 seconds before the log line.
  EXPECT_EQ(log_at_609, "");
  EXPECT_EQ(Log(), "  User's time limit has expired.\r\n");
  EXPECT_LT(m.clock.Now(), At(611));
}

}  // namespace
}  // namespace cs
