// The telnet and Com Port decoding: a stream of any bytes gives the same data, commands and
// answers whether it comes whole, cut at one place, or byte by byte.
#include "platform/telnet/telnet.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/telnet/com_port_client.h"

namespace {
using cs::telnet::ComPortClient;
using cs::telnet::Decoder;

struct Decoded {
  std::string data;
  std::vector<Decoder::Event> events;
};

// Everything the client shows after a run; the defaulted == compares every field, so any
// difference between whole and byte-by-byte feeding fails the check.
struct ClientSeen {
  std::string data, output;
  ComPortClient::ComPort state;
  int modem_state;
  bool suspended;
  unsigned ignored;
  bool operator==(const ClientSeen&) const = default;
};

// Feeds `wire` in pieces of `step` bytes (0: whole).
Decoded Decode(std::string_view wire, std::size_t step) {
  Decoded d;
  Decoder decoder;
  // Step 0 becomes one past the wire's length, so the loop feeds the whole wire in a single call;
  // an empty wire gives no Feed call at all.
  if (step == 0) step = wire.size() + 1;
  for (std::size_t at = 0; at < wire.size(); at += step)
    decoder.Feed(wire.substr(at, step), d.data, d.events);
  return d;
}

ClientSeen RunClient(std::string_view wire, std::size_t step) {
  ComPortClient client;
  client.Start();
  ClientSeen seen;
  if (step == 0) step = wire.size() + 1;
  for (std::size_t at = 0; at < wire.size(); at += step) {
    client.Receive(wire.substr(at, step), seen.data);
    // Output is taken after each piece, so the answers of all pieces add up to one string that can
    // be compared across cuttings.
    seen.output += client.TakeOutput();
  }
  seen.state = client.ComPortState();
  seen.modem_state = client.ModemState();
  seen.suspended = client.Suspended();
  seen.ignored = client.Ignored();
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view wire(reinterpret_cast<const char*>(data), size);
  // The whole decoding is the reference that the cut runs (1, 2 and 7 bytes) must match exactly.
  const Decoded whole = Decode(wire, 0);
  FUZZ_CHECK(whole.data.size() <= wire.size());
  for (const auto& e : whole.events) {
    FUZZ_CHECK(e.at <= whole.data.size());
    FUZZ_CHECK(e.payload.size() <= Decoder::kMaxSubnegotiation);
  }
  for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    const Decoded cut = Decode(wire, step);
    FUZZ_CHECK(cut.data == whole.data);
    FUZZ_CHECK(cut.events == whole.events);
  }
  const ClientSeen client_whole = RunClient(wire, 0);
  // The client's data must be what the bare decoder gives.
  FUZZ_CHECK(client_whole.data == whole.data);
  FUZZ_CHECK(RunClient(wire, 1) == client_whole);
  return 0;
}
