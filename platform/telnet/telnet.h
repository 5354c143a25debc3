#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cs::telnet {

// Telnet bytes and the Com Port Control option (RFC 2217), shared by the door's network port
// and the modem simulator's server.
inline constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                               kSb = 250, kSe = 240;
inline constexpr unsigned char kBinary = 0, kEcho = 1, kSga = 3, kComPort = 44;
// Client commands; the server answers with the same number plus 100.
inline constexpr unsigned char kSignature = 0, kSetBaud = 1, kSetDataSize = 2, kSetParity = 3,
                               kSetStopSize = 4, kSetControl = 5, kNotifyLineState = 6,
                               kNotifyModemState = 7, kFlowSuspend = 8, kFlowResume = 9,
                               kSetLineStateMask = 10, kSetModemStateMask = 11, kPurge = 12;
inline constexpr unsigned char kServerOffset = 100;
// SET-PARITY values.
inline constexpr unsigned char kParityNone = 1, kParityOdd = 2, kParityEven = 3;
// SET-CONTROL values.
inline constexpr unsigned char kCtlFlowRequest = 0, kCtlFlowNone = 1, kCtlFlowXonXoff = 2,
                               kCtlFlowHardware = 3, kCtlDtrRequest = 7, kCtlDtrOn = 8,
                               kCtlDtrOff = 9, kCtlRtsRequest = 10, kCtlRtsOn = 11, kCtlRtsOff = 12;
// Modem-state bits.
inline constexpr std::uint8_t kMsCd = 0x80, kMsRi = 0x40, kMsDsr = 0x20, kMsCts = 0x10,
                              kMsDeltaCd = 0x08, kMsDeltaDsr = 0x02, kMsDeltaCts = 0x01;

// Appends `data` to `out` as it travels on the wire: every IAC doubled. Stretches without an
// IAC are copied whole.
void AppendEscaped(std::string& out, std::string_view data);
// IAC verb option: a WILL, WONT, DO or DONT.
void AppendNegotiation(std::string& out, unsigned char verb, unsigned char option);
// IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
void AppendComPortRequest(std::string& out, unsigned char command, std::string_view value);

// Takes apart what arrives from the other end, one read at a time: data (IAC IAC turned back
// into one byte) and the commands between it. State carries over from one read to the next,
// so a command or an escaped IAC split across reads comes out whole.
class Decoder {
 public:
  struct Event {
    enum class Kind {
      Negotiation,     // `verb` (WILL, WONT, DO, DONT) `option`
      Subnegotiation,  // `payload`: the bytes between IAC SB and IAC SE, option first
      Dropped,         // a subnegotiation too long or with a stray IAC inside: not usable
    };
    Kind kind;
    unsigned char verb = 0;
    unsigned char option = 0;
    std::string payload;
    // Where it came among the data: the size `data` had then (data before it, none after).
    std::size_t at = 0;
    bool operator==(const Event&) const = default;
  };
  // Subnegotiations longer than this are no Com Port command; they are dropped whole.
  static constexpr std::size_t kMaxSubnegotiation = 64;

  // Data from `bytes` is appended to `data`, commands to `events`, in the order they came;
  // each event's `at` tells where among the data it came.
  void Feed(std::string_view bytes, std::string& data, std::vector<Event>& events);
  // What takes the stream apart's results, one call each, in the order they came.
  class Receiver {
   public:
    virtual ~Receiver() = default;
    virtual void Data(std::string_view bytes) = 0;
    virtual void Negotiation(unsigned char verb, unsigned char option) = 0;
    virtual void Subnegotiation(std::string_view payload) = 0;
    virtual void Dropped(std::string_view payload) = 0;
  };
  // Feeds `bytes` and hands the data and the commands to `to` in order; a read of plain data
  // between commands goes over as it came.
  void Feed(std::string_view bytes, Receiver& to);

 private:
  enum class State { Data, Iac, Verb, Sb, SbIac };
  // One step in each state that reads byte by byte: after an IAC, inside a subnegotiation, and
  // after an IAC there. Data runs up to the next IAC are taken whole: TakeDataRun returns where
  // the run ended (past its IAC).
  const char* TakeDataRun(const char* p, const char* end, std::string& data);
  void AfterIac(unsigned char c, std::string& data);
  void InSubnegotiation(unsigned char c);
  // `at`: where among the data a subnegotiation ending here comes.
  void AfterSubnegotiationIac(unsigned char c, std::size_t at, std::vector<Event>& events);
  // A byte of the subnegotiation kept, or the whole of it marked unusable when it is too long.
  void KeepSubnegotiationByte(unsigned char c);
  State state_ = State::Data;
  unsigned char verb_ = 0;
  std::string sb_;
  bool sb_bad_ = false;
  std::string data_;  // one read's data and commands, for Feed() to a Receiver
  std::vector<Event> events_;
};

}  // namespace cs::telnet
