#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cs::modemsim {

// What the server puts at the far end of the network serial line: the DCE side of the cable,
// run on real time.
class SimLine {
 public:
  virtual ~SimLine() = default;
  // Real time passed: `now` is seconds since the server started.
  virtual void Advance(double now) = 0;
  // A client (the door's port) connected: `now` as above.
  virtual void Connected(double /*now*/) {}
  // Bytes the door sent.
  virtual void FromDte(std::string_view bytes) = 0;
  // Bytes the line has for the door.
  virtual std::string TakeToDte() = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void SetSpeed(std::uint32_t /*bps*/) {}
  // The modem lines as RFC 2217 reports them (CD, RI, DSR, CTS bits).
  virtual std::uint8_t ModemLines() = 0;
};

// A line with the carrier up that sends back what it receives; the carrier drops at a set
// time after the door connects (never when negative). For tests of the port itself.
class EchoLine : public SimLine {
 public:
  explicit EchoLine(double drop_after = -1) : drop_after_(drop_after) {}
  void Advance(double now) override;
  void Connected(double now) override;
  void FromDte(std::string_view bytes) override { out_.append(bytes); }
  std::string TakeToDte() override;
  void SetDtr(bool on) override { dtr_ = on; }
  std::uint8_t ModemLines() override;

 private:
  double drop_after_;
  double drop_at_ = -1;
  bool carrier_ = true;
  bool dtr_ = true;
  std::string out_;
};

}  // namespace cs::modemsim
