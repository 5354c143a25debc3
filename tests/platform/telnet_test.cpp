// The telnet layer of network serial ports: escaping, taking apart what arrives (in any
// split), and the Com Port client's negotiation and answers.
#include "platform/telnet/telnet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/telnet/com_port_client.h"

namespace cs::telnet {
namespace {

using Event = Decoder::Event;
using Kind = Decoder::Event::Kind;

// Builds a byte string from ints so that values such as 255 can be written without escape
// sequences. Each int is narrowed to char.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct EscapeCase {
  std::string data;
  std::string wire;
};

TEST(TelnetEscape, DoublesEveryIacAndNothingElse) {
  const std::vector<EscapeCase> cases = {
      {"", ""},
      {"plain text\r\n", "plain text\r\n"},
      {Bytes({255}), Bytes({255, 255})},
      {Bytes({255, 255, 255}), Bytes({255, 255, 255, 255, 255, 255})},
      {Bytes({'a', 255, 'b', 254, 255}), Bytes({'a', 255, 255, 'b', 254, 255, 255})},
  };
  for (const auto& c : cases) {
    // The output starts as "x" to prove that AppendEscaped appends to the string rather than
    // replacing it.
    std::string out = "x";  // appended, not replaced
    AppendEscaped(out, c.data);
    EXPECT_EQ(out, "x" + c.wire) << ::testing::PrintToString(c.data);
  }
}

// Whatever way the wire is cut into reads, the same data and commands come out.
TEST(TelnetDecoder, EverySplitOfTheWireGivesTheSameResult) {
  std::string data;
  for (int c = 0; c < 256; ++c) data += static_cast<char>(c);
  // After all 256 byte values come three 255s and CR NUL CR LF. Since `got` must equal `data`, the
  // decoder must not collapse CR NUL or take any escaped 255 as a command.
  data += Bytes({255, 255, 255, 13, 0, 13, 10});
  std::string wire;
  AppendEscaped(wire, data.substr(0, 100));
  wire += Bytes({255, 251, 44});                                 // WILL COM-PORT
  wire += Bytes({255, 250, 44, 101, 0, 0, 255, 255, 255, 240});  // a baud answer with a 255
  AppendEscaped(wire, data.substr(100));
  // Event fields follow the want list: kind, verb, option, body, and the count of data bytes that
  // came before the event. A subnegotiation's body starts with its option byte, and its IAC IAC is
  // already turned into one 255.
  wire += Bytes({255, 241});  // NOP
  // Both commands came after the first 100 bytes of data, wherever the reads were cut.
  const std::vector<Event> want = {{Kind::Negotiation, 251, 44, {}, 100},
                                   {Kind::Subnegotiation, 0, 44, Bytes({44, 101, 0, 0, 255}), 100}};
  // cut1 takes every position, including both ends. cut2 is cut1 or one or two bytes later,
  // clamped to the end. The three feeds then split IAC pairs and subnegotiations in every way,
  // including an empty middle piece.
  for (std::size_t cut1 = 0; cut1 <= wire.size(); ++cut1) {
    for (std::size_t cut2 :
         {cut1, std::min(cut1 + 1, wire.size()), std::min(cut1 + 2, wire.size())}) {
      Decoder d;
      std::string got;
      std::vector<Event> events;
      d.Feed(std::string_view(wire).substr(0, cut1), got, events);
      d.Feed(std::string_view(wire).substr(cut1, cut2 - cut1), got, events);
      d.Feed(std::string_view(wire).substr(cut2), got, events);
      // ASSERT stops at the first failing split so that one fault does not flood the output.
      ASSERT_EQ(got, data) << "cut at " << cut1 << "/" << cut2;
      ASSERT_EQ(events, want) << "cut at " << cut1 << "/" << cut2;
    }
  }
}

struct DecodeCase {
  const char* name;
  std::string wire;
  std::string data;
  std::vector<Event> events;
};

TEST(TelnetDecoder, MalformedInputIsDroppedAndTheStreamGoesOn) {
  // The body of 100 'z' bytes is longer than the decoder keeps.
  const std::string too_long = Bytes({255, 250, 44}) + std::string(100, 'z') + Bytes({255, 240});
  const std::vector<DecodeCase> cases = {
      {"stray SE and NOP", Bytes({'a', 255, 240, 'b', 255, 241, 'c'}), "abc", {}},
      {"empty subnegotiation",
       Bytes({'a', 255, 250, 255, 240, 'b'}),
       "ab",
       {{Kind::Dropped, 0, 0, {}, 1}}},
      {"too long",
       "a" + too_long + "b",
       "ab",
       {{Kind::Dropped, 0, 0, Bytes({44}) + std::string(Decoder::kMaxSubnegotiation - 1, 'z'), 1}}},
      // A stray IAC inside: everything up to the next IAC SE is lost with it.
      {"stray IAC inside",
       Bytes({255, 250, 44, 107, 255, 7, 'x', 255, 250, 44, 101, 1, 255, 240, 'b'}),
       "b",
       {{Kind::Dropped, 0, 0, Bytes({44, 107, 7, 'x', 250, 44, 101, 1})}}},
      {"IAC IAC inside is a 255",
       Bytes({255, 250, 44, 107, 255, 255, 255, 240}),
       "",
       {{Kind::Subnegotiation, 0, 44, Bytes({44, 107, 255})}}},
      {"negotiation then data", Bytes({255, 253, 0, 'd'}), "d", {{Kind::Negotiation, 253, 0, {}}}},
  };
  for (const auto& c : cases) {
    Decoder d;
    std::string data;
    std::vector<Event> events;
    // Each case feeds the whole wire at once, so only the decoder's handling of bad input is under
    // test, not splitting.
    d.Feed(c.wire, data, events);
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(events, c.events) << c.name;
  }
}

struct NegotiationCase {
  const char* name;
  std::string from_server;
  std::string answer;
  ComPortClient::ComPort state;
};

TEST(ComPortClient, AgreesToTheOptionAndBinaryAndDeclinesTheRest) {
  // 255 250 44 opens a Com Port subnegotiation and 255 240 closes it. The client sends this
  // modem-state mask only once the option is agreed.
  const std::string mask = Bytes({255, 250, 44, 11, ComPortClient::kModemStateMask, 255, 240});
  using CP = ComPortClient::ComPort;
  const std::vector<NegotiationCase> cases = {
      {"server agrees", Bytes({255, 253, 44}), mask, CP::Agreed},
      {"agrees twice", Bytes({255, 253, 44, 255, 253, 44}), mask, CP::Agreed},
      {"server offers", Bytes({255, 251, 44, 255, 253, 44}), Bytes({255, 253, 44}) + mask,
       CP::Agreed},
      {"server refuses", Bytes({255, 254, 44}), "", CP::Refused},
      {"a refusal after agreeing is too late", Bytes({255, 253, 44, 255, 254, 44}), mask,
       CP::Agreed},
      {"an offer after refusing is answered but does not agree",
       Bytes({255, 254, 44, 255, 251, 44}), Bytes({255, 253, 44}), CP::Refused},
      {"binary both ways, once", Bytes({255, 251, 0, 255, 253, 0, 255, 251, 0}),
       Bytes({255, 253, 0, 255, 251, 0}), CP::Asked},
      {"binary taken back", Bytes({255, 251, 0, 255, 252, 0, 255, 252, 0}),
       Bytes({255, 253, 0, 255, 254, 0}), CP::Asked},
      {"suppress go-ahead", Bytes({255, 251, 3, 255, 253, 3}), Bytes({255, 253, 3, 255, 251, 3}),
       CP::Asked},
      {"echo and others declined", Bytes({255, 251, 1, 255, 253, 24, 255, 254, 31}),
       Bytes({255, 254, 1, 255, 252, 24}), CP::Asked},
  };
  // Expected answers: WILL 44 is answered with DO 44. Binary (0) and suppress go-ahead (3) are
  // accepted both ways, each only once. A binary taken back is confirmed once. Echo and other
  // offers are refused. A refusal of an option never offered gets no answer. Asked means nothing
  // settled the Com Port option.
  for (const auto& c : cases) {
    ComPortClient client;
    client.Start();
    // Start alone sends WILL COM-PORT, before anything is received.
    EXPECT_EQ(client.TakeOutput(), Bytes({255, 251, 44})) << c.name;
    std::string data;
    client.Receive(c.from_server, data);
    EXPECT_EQ(client.TakeOutput(), c.answer) << c.name;
    EXPECT_EQ(client.ComPortState(), c.state) << c.name;
    // Negotiation and subnegotiation bytes never reach the data.
    EXPECT_EQ(data, "") << c.name;
  }
}

TEST(ComPortClient, RequestsAreFramedWithTheirValueEscaped) {
  ComPortClient client;
  // Value32(0x1FF) gives the four bytes 0, 0, 1, 255. The expected output shows the 255 doubled
  // inside the frame, while the IAC that opens and closes the frame stays single.
  client.Request(kSetBaud, ComPortClient::Value32(0x1FF));
  client.Request(kSetControl, std::string(1, static_cast<char>(kCtlDtrOff)));
  EXPECT_EQ(client.TakeOutput(), Bytes({255, 250, 44, 1, 0, 0, 1, 255, 255, 255, 240,  //
                                        255, 250, 44, 5, 9, 255, 240}));
}

TEST(ComPortClient, TakesWellFormedAnswersAndIgnoresTheRest) {
  ComPortClient client;
  std::string data;
  auto sb = [](std::initializer_list<int> body) {
    // Wraps a body as IAC SB 44 body IAC SE.
    return Bytes({255, 250, 44}) + Bytes(body) + Bytes({255, 240});
  };
  // 101 answers set-baud: 0, 0, 9, 96 is 9*256+96 = 2400. The 105 answer carries the control value
  // 8, which the test reads back as kCtlDtrOn. The 107 answer carries the modem state. The plain
  // "a" between them passes through as data.
  client.Receive(sb({101, 0, 0, 9, 96}) + "a" + sb({105, 8}) + sb({107, 0x98}), data);
  EXPECT_EQ(data, "a");
  EXPECT_EQ(client.Answers(kSetBaud), 1u);
  EXPECT_EQ(client.Answer(kSetBaud), 2400u);
  EXPECT_EQ(client.Answer(kSetControl), kCtlDtrOn);
  EXPECT_EQ(client.ModemState(), 0x98);
  EXPECT_EQ(client.Ignored(), 0u);
  // Wrong lengths, an unknown command, another option, a modem state without its value.
  client.Receive(
      sb({101, 1}) + sb({102}) + sb({200, 1}) + sb({107}) + Bytes({255, 250, 24, 0, 255, 240}),
      data);
  EXPECT_EQ(client.Answers(kSetBaud), 1u);
  EXPECT_EQ(client.Answers(kSetDataSize), 0u);
  EXPECT_EQ(client.ModemState(), 0x98);
  // Each of the five bad frames counts once, and none changes an answer already held.
  EXPECT_EQ(client.Ignored(), 5u);
  // The server holds the data back and lets it go again.
  client.Receive(sb({108}), data);
  EXPECT_TRUE(client.Suspended());
  client.Receive(sb({109}), data);
  EXPECT_FALSE(client.Suspended());
  EXPECT_EQ(client.TakeOutput(), "");  // answers are never answered
}

}  // namespace
}  // namespace cs::telnet
