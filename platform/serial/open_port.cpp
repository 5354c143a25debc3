#include "platform/serial/open_port.h"

namespace cs {

namespace {
// Until the real backends exist: a port that cannot be opened.
class UnavailablePort : public SerialPort {
 public:
  bool Open(const PortSettings&) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  std::string LastError() const override { return "serial ports are not available yet"; }
  void DiscardInput() override {}
  int Available() override { return 0; }
  int ReadChar() override { return -1; }
  bool SendChar(char) override { return true; }
  bool CarrierLost() override { return false; }
  void SetDtr(bool) override {}
  void SetCarrierWatch(int) override {}
};
}  // namespace

std::unique_ptr<SerialPort> MakeRealSerialPort() { return std::make_unique<UnavailablePort>(); }

}  // namespace cs
