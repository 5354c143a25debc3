/*
 * Builds outgoing Telnet framing and takes incoming streams apart with a state machine that lasts
 * from one read to the next. The byte-level Feed appends data and records each command as an event
 * tagged with how long the data was at that moment. The Receiver Feed replays those events with
 * the slices of data they split. Plain data runs are located with memchr and copied in one piece.
 */
#include "platform/telnet/telnet.h"

#include <cstring>
#include <utility>

namespace cs::telnet {

void AppendNegotiation(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

void AppendComPortRequest(std::string& out, unsigned char command, std::string_view value) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSb);
  out += static_cast<char>(kComPort);
  out += static_cast<char>(command);
  // Escaping keeps a 255 inside a value from being read as the start of IAC SE.
  AppendEscaped(out, value);
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSe);
}

void AppendEscaped(std::string& out, std::string_view data) {
  const char* p = data.data();
  const char* const end = p + data.size();
  while (p < end) {
    const auto* iac =
        static_cast<const char*>(std::memchr(p, kIac, static_cast<std::size_t>(end - p)));
    if (!iac) {
      out.append(p, end);
      return;
    }
    // For "a", 255, "b" the output is "a", 255, 255, "b".
    out.append(p, iac + 1);          // the run and the IAC itself,
    out += static_cast<char>(kIac);  // doubled
    p = iac + 1;
  }
}

void Decoder::Feed(std::string_view bytes, std::string& data, std::vector<Event>& events) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    // Data is handled before a byte is read because TakeDataRun takes a whole run and its IAC at
    // once.
    if (state_ == State::Data) {
      p = TakeDataRun(p, end, data);
      continue;
    }
    const auto c = static_cast<unsigned char>(*p++);
    switch (state_) {
      // Never reached, since the Data state is handled above; the case completes the switch.
      case State::Data:
        break;
      case State::Iac:
        AfterIac(c, data);
        break;
      case State::Verb:
        // Tagging the event with data.size() places the negotiation after all data decoded so far.
        events.push_back({Event::Kind::Negotiation, verb_, c, {}, data.size()});
        state_ = State::Data;
        break;
      case State::Sb:
        InSubnegotiation(c);
        break;
      case State::SbIac:
        AfterSubnegotiationIac(c, data.size(), events);
        break;
    }
  }
}

const char* Decoder::TakeDataRun(const char* p, const char* end, std::string& data) {
  // Plain data runs up to the next IAC in one piece.
  const auto* iac =
      static_cast<const char*>(std::memchr(p, kIac, static_cast<std::size_t>(end - p)));
  if (!iac) {
    data.append(p, end);
    return end;
  }
  data.append(p, iac);
  state_ = State::Iac;
  return iac + 1;
}

void Decoder::AfterIac(unsigned char c, std::string& data) {
  // IAC IAC is an escaped 255 and goes into the data as one byte.
  if (c == kIac) {
    data += static_cast<char>(c);
    state_ = State::Data;
  } else if (c == kSb) {
    sb_.clear();
    sb_bad_ = false;
    state_ = State::Sb;
  } else if (c == kWill || c == kWont || c == kDo || c == kDont) {
    verb_ = c;
    state_ = State::Verb;
  } else {
    state_ = State::Data;  // NOP, GA, a stray SE and the like: nothing to do
  }
}

void Decoder::InSubnegotiation(unsigned char c) {
  if (c == kIac)
    state_ = State::SbIac;
  else
    KeepSubnegotiationByte(c);
}

void Decoder::AfterSubnegotiationIac(unsigned char c, std::size_t at, std::vector<Event>& events) {
  // Every byte other than SE goes back to the Sb state, IAC IAC included.
  state_ = c == kSe ? State::Data : State::Sb;
  if (c == kSe) {
    // An empty subnegotiation carries no option byte and is dropped.
    if (sb_bad_ || sb_.empty())
      events.push_back({Event::Kind::Dropped, 0, 0, std::exchange(sb_, {}), at});
    else
      events.push_back({Event::Kind::Subnegotiation, 0, static_cast<unsigned char>(sb_[0]),
                        std::exchange(sb_, {}), at});
    return;
  }
  // IAC IAC is a 255 inside; any other IAC there is a fault of the sender. Only IAC SE ends a
  // subnegotiation, so a broken one swallows what follows up to the next end.
  if (c != kIac) sb_bad_ = true;
  KeepSubnegotiationByte(c);
}

void Decoder::KeepSubnegotiationByte(unsigned char c) {
  // Past kMaxSubnegotiation further bytes are discarded, but the subnegotiation still runs to its
  // IAC SE and is then reported as Dropped.
  if (sb_.size() < kMaxSubnegotiation)
    sb_ += static_cast<char>(c);
  else
    sb_bad_ = true;
}

void Decoder::Feed(std::string_view bytes, Receiver& to) {
  // In the Data state a read without any IAC is handed over directly with no copy; an empty read
  // makes no call.
  if (state_ == State::Data && std::memchr(bytes.data(), kIac, bytes.size()) == nullptr) {
    if (!bytes.empty()) to.Data(bytes);
    return;
  }
  data_.clear();
  events_.clear();
  Feed(bytes, data_, events_);
  std::size_t done = 0;
  for (const Event& e : events_) {
    // Skipping equal positions avoids empty Data calls. For "ab", IAC WILL x, "cd" the data is
    // "abcd" with the event at 2: Data("ab"), Negotiation, Data("cd").
    if (e.at > done) to.Data(std::string_view(data_).substr(done, e.at - done));
    done = e.at;
    switch (e.kind) {
      case Event::Kind::Negotiation:
        to.Negotiation(e.verb, e.option);
        break;
      case Event::Kind::Subnegotiation:
        to.Subnegotiation(e.payload);
        break;
      case Event::Kind::Dropped:
        to.Dropped(e.payload);
        break;
    }
  }
  // Data after the last event, or all of it when no event came.
  if (data_.size() > done) to.Data(std::string_view(data_).substr(done));
}

}  // namespace cs::telnet
