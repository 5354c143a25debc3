/*
 * Tests TelnetComPortServer from the modemsim tool against a RecordingDevice, which keeps the data
 * bytes and notes the server passes on. The fixture starts the server and keeps its opening
 * requests in `start`. Agree then has the client accept COM-PORT and binary mode and drops the
 * replies. Most tests need that agreement before subnegotiations get answers or modem state goes
 * out. Each step feeds client bytes through Receive and checks the replies queued since the last
 * TakeOutput. The last tests cover ParseScenarioArgs, which fills the Scenario the same tool runs
 * from.
 */
#include "tools/modemsim/telnet_com_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/modemsim/scenario.h"

namespace cs::modemsim {
namespace {

using namespace telnet;

// Each int becomes one char, so command codes and data bytes can be written side by side in one
// list.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}
// Wraps the given bytes as a COM-PORT subnegotiation, framed as IAC SB option ... IAC SE.
std::string Sub(std::initializer_list<int> b) {
  return Bytes({kIac, kSb, kComPort}) + Bytes(b) + Bytes({kIac, kSe});
}

// Collects everything the server passes to the device. It keeps each data chunk in arrival order
// and each note as text.
struct RecordingDevice : ComPortDevice {
  std::string data;
  std::vector<std::string> notes;
  void DataFromClient(std::string_view bytes) override { data.append(bytes); }
  void Note(std::string_view text) override { notes.emplace_back(text); }
  // Dtr and Baud read back the state the base device holds, so a test can see what a request
  // changed.
  bool Dtr() const { return dtr_; }
  std::uint32_t Baud() const { return baud_; }
};

class TelnetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start();
    start = server.TakeOutput();
  }
  void Agree() {
    server.Receive(Bytes({kIac, kWill, kComPort, kIac, kWill, kBinary}));
    server.TakeOutput();
  }
  RecordingDevice dev;
  TelnetComPortServer server{dev};
  std::string start;
};

TEST_F(TelnetTest, AsksForTheOptionsAndAnswersEachOfferOnce) {
  EXPECT_NE(start.find(Bytes({kIac, kDo, kComPort})), std::string::npos);
  EXPECT_NE(start.find(Bytes({kIac, kWill, kBinary})), std::string::npos);
  EXPECT_NE(start.find(Bytes({kIac, kDo, kBinary})), std::string::npos);
  // The client's agreement to what the server asked needs no second answer.
  server.Receive(Bytes({kIac, kWill, kComPort, kIac, kWill, kBinary, kIac, kDo, kBinary}));
  EXPECT_TRUE(server.ComPortAgreed());
  EXPECT_EQ(server.TakeOutput(), "");
  // Options nobody here knows are declined.
  server.Receive(Bytes({kIac, kWill, 24, kIac, kDo, 31}));
  EXPECT_EQ(server.TakeOutput(), Bytes({kIac, kDont, 24, kIac, kWont, 31}));
}

TEST_F(TelnetTest, DataIsUnescapedAcrossReads) {
  Agree();
  // The read ends on a lone IAC, and the next read starts with the second IAC. The server has to
  // carry the half-seen escape across reads so that the pair gives one 0xFF data byte. The IAC
  // before kNotifyModemState is taken as a command, and no byte of it reaches the data.
  server.Receive("a" + Bytes({kIac}));
  server.Receive(Bytes({kIac}) + "b" + Bytes({kIac, kNotifyModemState /*a NOP-like command*/}) +
                 "c");
  EXPECT_EQ(dev.data,
            "a\xff"
            "bc");
  // Going the other way, a data byte 0xFF is doubled so that the client does not read it as a
  // command.
  server.SendData("x\xffy");
  EXPECT_EQ(server.TakeOutput(), "x\xff\xffy");
}

TEST_F(TelnetTest, CrNulOutsideBinaryModeIsACarriageReturn) {
  // Binary mode is never agreed here: only COM-PORT is offered.
  server.Receive(Bytes({kIac, kWill, kComPort}));
  // The length 4 keeps the NUL that a plain literal would end at. Outside binary mode, CR NUL
  // arrives as a bare CR, so the device sees CR LF.
  server.Receive(std::string("AT\r\0", 4) + "\n");
  EXPECT_EQ(dev.data, "AT\r\n");
}

struct Command {
  const char* name;
  std::string request;
  std::string answer;
};

// Each Command pairs one request, sent after agreement, with the exact reply expected. An empty
// reply means nothing may be sent.
class CommandTest : public TelnetTest, public ::testing::WithParamInterface<Command> {};

TEST_P(CommandTest, IsAnsweredWithTheValueInForce) {
  Agree();
  server.Receive(GetParam().request);
  EXPECT_EQ(server.TakeOutput(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    ComPort, CommandTest,
    ::testing::Values(Command{"baud", Sub({kSetBaud, 0, 0, 9, 96}), Sub({101, 0, 0, 9, 96})},
                      Command{"baud_query", Sub({kSetBaud, 0, 0, 0, 0}),
                              Sub({101, 0, 0, 0x25, 0x80})},
                      Command{"datasize", Sub({kSetDataSize, 7}), Sub({102, 7})},
                      Command{"parity", Sub({kSetParity, 3}), Sub({103, 3})},
                      Command{"stopsize", Sub({kSetStopSize, 1}), Sub({104, 1})},
                      Command{"hardware_flow", Sub({kSetControl, kCtlFlowHardware}), Sub({105, 3})},
                      Command{"dtr_off", Sub({kSetControl, kCtlDtrOff}), Sub({105, 9})},
                      Command{"dtr_query", Sub({kSetControl, kCtlDtrRequest}), Sub({105, 8})},
                      Command{"purge", Sub({kPurge, 3}), Sub({112, 3})},
                      // Broken requests get no answer rather than a guess.
                      Command{"short_baud", Sub({kSetBaud, 9, 96}), ""},
                      Command{"empty_datasize", Sub({kSetDataSize}), ""},
                      Command{"unknown", Sub({77, 1}), ""},
                      Command{"overlong",
                              Bytes({kIac, kSb, kComPort, kSetDataSize}) +
                                  std::string(200, '\x08') + Bytes({kIac, kSe}),
                              ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TelnetTest, DtrRequestsReachTheDevice) {
  Agree();
  // A DTR request changes the device's own DTR, not just the server's reply.
  server.Receive(Sub({kSetControl, kCtlDtrOff}));
  EXPECT_FALSE(dev.Dtr());
  server.Receive(Sub({kSetControl, kCtlDtrOn}));
  EXPECT_TRUE(dev.Dtr());
}

// The server takes the stream apart with the door's own decoder: a subnegotiation with a
// stray IAC inside runs to the next IAC SE and is dropped with what it swallowed; what follows
// counts again, and data reaches the device in order with the commands between it.
TEST_F(TelnetTest, ASubnegotiationBrokenByAStrayIacIsDroppedToItsEnd) {
  Agree();
  server.Receive(Bytes({kIac, kSb, kComPort, kSetBaud, 0, kIac, kWill, 24}) + "z" +
                 Bytes({kIac, kSe}) + "y" + Bytes({kIac, kWill, 24}));
  // Only the WILL 24 after the closing IAC SE is declined. The one inside the broken
  // subnegotiation, and the "z", are swallowed with it.
  EXPECT_EQ(server.TakeOutput(), Bytes({kIac, kDont, 24}));
  EXPECT_EQ(dev.data, "y");
  EXPECT_FALSE(dev.notes.empty());
}

TEST_F(TelnetTest, DataBeforeACommandReachesTheDeviceBeforeTheCommandActs) {
  // Puts data chunks and control calls into one list, so their order can be compared. Each
  // SetControl call is still passed to the base device.
  struct Ordered : RecordingDevice {
    std::vector<std::string> seen;
    void DataFromClient(std::string_view bytes) override { seen.emplace_back(bytes); }
    int SetControl(int value) override {
      seen.push_back("control " + std::to_string(value));
      return RecordingDevice::SetControl(value);
    }
  } ordered;
  TelnetComPortServer s{ordered};
  s.Receive(Bytes({kIac, kWill, kComPort, kIac, kWill, kBinary}));
  s.Receive("ATH" + Sub({kSetControl, kCtlDtrOff}) + "ATZ");
  // The data is split around the command, so the device never gets "ATHATZ" as one chunk. The
  // value 9 is what SetControl received for kCtlDtrOff.
  EXPECT_EQ(ordered.seen, (std::vector<std::string>{"ATH", "control 9", "ATZ"}));
}

TEST_F(TelnetTest, ModemStateGoesOutOnceAgreedMaskedAndWithChangeBits) {
  server.NotifyModemState(kMsCd | kMsCts);
  EXPECT_EQ(server.TakeOutput(), "");  // not agreed yet
  Agree();
  // The state known before the agreement is reported at once.
  server.Receive(Bytes({kIac, kWill, kComPort}));
  server.NotifyModemState(kMsCd | kMsCts);
  EXPECT_EQ(server.TakeOutput(), "");  // no change
  // Setting the mask gets two replies: the echo of the mask, then the current state, filtered by
  // the new mask and marked as changed.
  server.Receive(Sub({kSetModemStateMask, kMsCd | kMsDeltaCd}));
  EXPECT_EQ(server.TakeOutput(), Sub({111, kMsCd | kMsDeltaCd}) + Sub({107, kMsCd | kMsDeltaCd}));
  server.NotifyModemState(kMsCd);  // CTS dropped: not asked for
  EXPECT_EQ(server.TakeOutput(), "");
  // With the mask on CD and delta CD, the carrier loss goes out as the change bit alone, since the
  // CD bit itself is now 0.
  server.NotifyModemState(0);  // the carrier dropped
  EXPECT_EQ(server.TakeOutput(), Sub({107, kMsDeltaCd}));
}

TEST_F(TelnetTest, FirstReportFollowsTheAgreement) {
  server.NotifyModemState(kMsCd);
  server.Receive(Bytes({kIac, kWill, kComPort}));
  // No mask was ever set, yet the report still carries CD and its change bit. The report sent at
  // agreement therefore needs no mask request.
  EXPECT_EQ(server.TakeOutput(), Sub({107, kMsCd | kMsDeltaCd}));
}

TEST(TelnetRefusal, ARefusingServerDeclinesTheOptionAndIgnoresItsCommands) {
  RecordingDevice dev;
  TelnetComPortServer server(dev);
  // Set before Start, so the opening requests already leave out DO COM-PORT.
  server.refuse_com_port = true;
  server.Start();
  EXPECT_EQ(server.TakeOutput().find(Bytes({kIac, kDo, kComPort})), std::string::npos);
  server.Receive(Bytes({kIac, kWill, kComPort}) + Sub({kSetBaud, 0, 0, 9, 96}));
  EXPECT_EQ(server.TakeOutput(), Bytes({kIac, kDont, kComPort}));
  EXPECT_FALSE(server.ComPortAgreed());
  // The 2400 request in the refused subnegotiation never reaches the device, so the device keeps
  // 9600.
  EXPECT_EQ(dev.Baud(), 9600u);
}

struct Args {
  std::vector<std::string> args;
  bool ok;
};

class ScenarioArgsTest : public ::testing::TestWithParam<Args> {};

TEST_P(ScenarioArgsTest, ParsesOrSaysWhy) {
  Scenario sc;
  std::string error;
  EXPECT_EQ(ParseScenarioArgs(GetParam().args, &sc, &error), GetParam().ok) << error;
  if (!GetParam().ok) {
    EXPECT_FALSE(error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ScenarioArgsTest,
    ::testing::Values(Args{{"--port", "0", "--once", "--drop-after", "2.5"}, true},
                      Args{{"--fault", "stall-after=3"}, true},
                      Args{{"--fault", "stall-after=x"}, false}, Args{{"--port"}, false},
                      Args{{"--port", "70000"}, false}, Args{{"--bogus"}, false}));

TEST(ScenarioArgs, FaultsAndTimesLandWhereTheServerReadsThem) {
  Scenario sc;
  std::string error;
  ASSERT_TRUE(ParseScenarioArgs(
      {"--fault", "close-after=4", "--fault", "refuse", "--drop-after", "7", "--port", "3000"}, &sc,
      &error));
  EXPECT_EQ(sc.faults.close_after, 4);
  EXPECT_TRUE(sc.faults.refuse);
  EXPECT_EQ(sc.drop_after, 7);
  EXPECT_EQ(sc.port, 3000);
}

}  // namespace
}  // namespace cs::modemsim

namespace cs::modemsim {
namespace {

TEST(ScenarioArgs, ScriptTextsTakeEscapes) {
  Scenario sc;
  std::string error;
  // The text before "=>" is what the caller waits to see, and the text after it is what he types.
  // Backslash escapes are decoded only in the typed text: \r, \x1b and a doubled backslash.
  ASSERT_TRUE(ParseScenarioArgs({"--answer", "ready?=>y\\r\\x1b\\\\"}, &sc, &error)) << error;
  ASSERT_EQ(sc.modem.steps.size(), 1u);
  EXPECT_EQ(sc.modem.steps[0].shown, "ready?");
  EXPECT_EQ(sc.modem.steps[0].typed, "y\r\x1b\\");
  // A script text without "=>" is rejected. So is the dial text "CONNECT 2400@soon".
  EXPECT_FALSE(ParseScenarioArgs({"--answer", "no arrow"}, &sc, &error));
  EXPECT_FALSE(ParseScenarioArgs({"--dial", "CONNECT 2400@soon"}, &sc, &error));
}

}  // namespace
}  // namespace cs::modemsim
