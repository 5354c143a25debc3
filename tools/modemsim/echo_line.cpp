/*
 * Reports CTS and DSR always, and the carrier until drop_after_ seconds past the first connection;
 * TakeToDte hands over and empties out_.
 */
#include "tools/modemsim/sim_line.h"
#include "tools/modemsim/telnet_com_port.h"

namespace cs::modemsim {

void EchoLine::Connected(double now) {
  if (drop_after_ >= 0 && drop_at_ < 0) drop_at_ = now + drop_after_;
}

void EchoLine::Advance(double now) {
  if (drop_at_ >= 0 && now >= drop_at_) carrier_ = false;
}

std::string EchoLine::TakeToDte() {
  std::string o;
  o.swap(out_);
  return o;
}

std::uint8_t EchoLine::ModemLines() {
  std::uint8_t lines = telnet::kMsCts | telnet::kMsDsr;
  if (carrier_) lines |= telnet::kMsCd;
  return lines;
}

}  // namespace cs::modemsim
