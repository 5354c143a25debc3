// The simulated line as the door meets it: the BBS's modem, the telephone line, the caller's own
// modem and his terminal. Driven here as the door's port would drive it, on a time line of
// our own.
#include "tools/modemsim/modem_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/telnet/telnet.h"
#include "tools/modemsim/scenario.h"

namespace cs::modemsim {
namespace {

class ModemLineTest : public ::testing::Test {
 protected:
  void Make(const std::vector<std::string>& args) {
    ASSERT_TRUE(ParseScenarioArgs(args, &sc, &error)) << error;
    line = std::make_unique<ModemLine>(sc.modem, log);
    line->Connected(now);
  }
  // Lets `seconds` of real time pass in steps of 20 ms, as the server does; returns what the
  // modem sent to the door meanwhile.
  std::string Run(double seconds) {
    std::string out;
    for (const double end = now + seconds; now < end;) {
      now += 0.02;
      line->Advance(now);
      out += line->TakeToDte();
    }
    return out;
  }
  void Send(const std::string& bytes) { line->FromDte(bytes); }
  bool Carrier() { return (line->ModemLines() & telnet::kMsCd) != 0; }
  std::string Screen() const { return line->Caller().Text(); }

  Scenario sc;
  std::string error;
  EventLog log;
  std::unique_ptr<ModemLine> line;
  double now = 0;
};

// The call-back as the usual caller takes it: he hangs up when asked, his modem says NO
// CARRIER, the door's modem commands stay off his screen, the call-back rings, he types ATA,
// and both modems connect.
TEST_F(ModemLineTest, TheCallerHangsUpAndAnswersTheCallBackWithAta) {
  Make({"--hangup-when", "Please hang-up now.", "--answer", "RING=>ATA\\r"});
  Send("\r\n  Please hang-up now.");
  Run(0.3);
  line->SetDtr(false);  // the door's hang-up, a few ticks later
  Run(0.2);
  EXPECT_FALSE(Carrier());
  line->SetDtr(true);
  Run(1);
  EXPECT_NE(Screen().find("Please hang-up now.\nNO CARRIER"), std::string::npos) << Screen();

  Send("AT&D3&C1Q0V1E0S7=50M1\r");
  EXPECT_NE(Run(1).find("OK"), std::string::npos);
  Send("ATDT555-1234\r");
  const std::string dialed = Run(10);
  EXPECT_NE(dialed.find("CONNECT 2400"), std::string::npos) << dialed;
  EXPECT_TRUE(Carrier());
  EXPECT_EQ(Screen().find("ATDT"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("AT&D3"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("RING\nATA\nCONNECT 2400"), std::string::npos) << Screen();

  Send("\r\n  Enter your SESSION password: ");
  Run(0.1);
  EXPECT_NE(Screen().find("Enter your SESSION password:"), std::string::npos) << Screen();
}

// A hang-up by the escape code while the caller is still on line (the door's first "+++"
// follows its text at once, so the modem passes it on as data), then the caller hangs up:
// from then on nothing the door sends reaches him.
TEST_F(ModemLineTest, AfterTheCallerHangsUpTheDoorsCommandsStayOffHisScreen) {
  Make({"--hangup-when", "Please hang-up now."});
  Send("\r\n  Please hang-up now.");
  Run(0.3);
  Send("+++");
  Run(1);
  EXPECT_FALSE(Carrier());
  Send("ATH0\r");
  Run(2);
  Send("AT&D3&C1Q0V1E0S7=50M1\r");
  Run(1);
  EXPECT_EQ(Screen().find("ATH0"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("AT&D3"), std::string::npos) << Screen();
  EXPECT_TRUE(log.Contains("caller hangs up"));
}

// With auto-answer set, the caller's modem answers by itself; an unanswered call-back ends
// with NO CARRIER after the door's S7 seconds and the caller's phone stops ringing.
TEST_F(ModemLineTest, AutoAnswerTakesTheCallAndAnUnansweredCallEndsAtS7) {
  Make({"--answer-delay", "1.5", "--answer", "hang-up now.=>+++", "--answer", "OK=>ATH0S0=2\\r"});
  Send("\r\n  Please hang-up now.");
  const std::string escaped = Run(6);
  EXPECT_FALSE(Carrier()) << Screen();  // the caller left by "+++" and ATH0
  EXPECT_EQ(escaped.find("RING"), std::string::npos);
  Send("ATDT555-1234\r");
  EXPECT_NE(Run(20).find("CONNECT 2400"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("RING\n\nRING\n\nCONNECT 2400"), std::string::npos) << Screen();

  Scenario other;
  ASSERT_TRUE(ParseScenarioArgs({"--hangup-when", "now."}, &other, &error));
  line = std::make_unique<ModemLine>(other.modem, log);
  Send("now.");
  Run(1);
  Send("ATS7=10DT555-1234\r");
  const std::string unanswered = Run(12);
  EXPECT_NE(unanswered.find("NO CARRIER"), std::string::npos) << unanswered;
  const std::string rung = Screen();
  Run(10);
  EXPECT_EQ(Screen(), rung) << "the phone rang on after the call ended";
}

}  // namespace
}  // namespace cs::modemsim
