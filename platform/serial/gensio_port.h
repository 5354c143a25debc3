#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/serial/gensio_loop.h"
#include "platform/serial/port_address.h"
#include "platform/serial_port.h"
#include "platform/telnet/com_port_client.h"

struct gensio;
struct sergensio;

namespace cs::serial {

// The door's serial line through gensio: a local device (serialdev) or a network serial port
// speaking RFC 2217 (telnet with the Com Port Control option), chosen by CS_COMn when the port
// is opened. A network port is a plain TCP connection from gensio; the telnet framing and the
// Com Port commands are done here (telnet::ComPortClient), so that data moves in whole runs. It
// keeps its own receive buffer, filled from gensio's read events, and serves gensio's event loop
// whenever the door polls (at most one clock tick per poll). Output is gathered and handed to
// gensio in blocks before every wait, like a UART's FIFO.
class GensioSerialPort : public SerialPort {
 public:
  using EnvLookup = std::function<const char*(const char*)>;

  // How long the port waits for the far end (tests shorten these).
  struct Timing {
    double connect = 5.0;  // TCP connection and option negotiation
    double control = 5.0;  // the answer to one control call
    double stall = 30.0;   // output that cannot move before the line counts as gone
    double drain = 3.0;    // pushing out what is buffered when closing
  };

  explicit GensioSerialPort(GensioLoop& loop, EnvLookup env = nullptr);
  ~GensioSerialPort() override;
  GensioSerialPort(const GensioSerialPort&) = delete;
  GensioSerialPort& operator=(const GensioSerialPort&) = delete;

  void SetTiming(const Timing& t) { timing_ = t; }

  bool Open(const PortSettings& settings) override;
  void Close() override;
  bool IsOpen() const override { return io_ != nullptr; }
  std::string LastError() const override { return error_; }
  std::string Warning() const override { return warning_; }
  bool ReportsCarrier() const override { return modem_lines_; }
  bool DtrTrusted() const override { return !dtr_untrusted_; }

  void DiscardInput() override;
  int Available() override;
  int ReadChar() override;
  bool SendChar(char c) override;
  // Whole blocks at a time while the line takes them; as SendChar when it holds back.
  void SendString(std::string_view text) override;
  bool CarrierLost() override;
  void SetDtr(bool on) override;
  void SetCarrierWatch(CarrierWatchMode mode) override { carrier_watch_ = mode; }

  // The line went away (the far end closed, a stall, an I/O error): no more data moves and
  // the carrier counts as lost.
  bool LineGone() const { return gone_; }

  // --- called from gensio's callbacks ---
  int OnEvent(int event, int err, unsigned char* buf, std::size_t* len);
  struct Pending {
    GensioSerialPort* port;
    bool done = false;
    int err = 0;
    unsigned val = 0;
  };
  void MarkServed() { loop_.MarkServed(); }

 private:
  bool OpenDevice(const PortAddress& a, const PortSettings& s);
  bool OpenNetwork(const PortAddress& a, const PortSettings& s);
  bool StartGensio(const std::string& stack_text, double timeout);
  bool Configure(const PortSettings& s);
  using ControlFn = int (*)(sergensio*, unsigned int,
                            void (*)(sergensio*, int, unsigned int, void*), void*);
  // Runs one control call and waits for the far end's answer. Returns false (error_ set)
  // when it fails; `actual` receives the value the port reports.
  bool Control(const std::string& what, ControlFn fn, unsigned value, unsigned* actual,
               bool* timed_out = nullptr);
  // The same for a network port: a Com Port command and the server's answer to it.
  bool ComControl(const std::string& what, unsigned char command, std::uint32_t value,
                  std::uint32_t* actual, bool* timed_out = nullptr);
  // Runs the event loop until `answered` holds, the line goes or the control time-out passes
  // (then error_ says "gave no answer" and `timed_out` is set). True once answered.
  bool AwaitAnswer(const std::string& what, const std::function<bool()>& answered, bool* timed_out);
  // One setting on either kind of port: `fn` and `value` for a device, `command` and
  // `com_value` on the network.
  bool Set(const std::string& what, ControlFn fn, unsigned value, unsigned char command,
           std::uint32_t com_value, std::uint32_t* actual, bool* timed_out = nullptr);
  // Data that arrived for the door (after the telnet layer on a network port).
  void Received(const unsigned char* data, std::size_t n);
  // Hands what waits to gensio, as far as the line takes it; the rest goes when gensio says
  // the line is ready again.
  void Flush();
  // A device's bytes: our own XON/XOFF first, then the data.
  void FlushDevice();
  // A network port's bytes in the order they are to arrive: what wire_ holds, our own XON/XOFF
  // and telnet commands, then the data a piece at a time.
  void FlushNetwork();
  // One piece of data from tx_ on its way (a run up to the next IAC, or an escaped block that
  // starts with one); false when the line took less than all of it or failed.
  bool SendDataPiece();
  // Drops from tx_'s front what went (all of it, or when that is cheap).
  void DropSentData();
  // Writes from `from` past `done` bytes already gone; true when all of it went.
  bool PushFrom(std::string& from, std::size_t& done);
  // Hands `n` bytes at `p` to gensio: how many it took, or -1 when the line failed.
  long WriteToGensio(const char* p, std::size_t n);
  // Forgets every byte waiting to be sent.
  void DropQueuedOutput();
  void UpdateReceiveThrottle();
  void SetLineGone(const std::string& why);
  void ReleaseGensio();
  std::string Detail() const;

  GensioLoop& loop_;
  EnvLookup env_;
  Timing timing_;
  int before_wait_token_ = 0;

  gensio* io_ = nullptr;
  sergensio* sio_ = nullptr;
  PortAddress address_;
  int holder_fd_ = -1;    // a device kept open while the port is, so closing never hangs up
  bool network_ = false;  // a network port: the telnet layer is ours
  telnet::ComPortClient telnet_;
  std::string rx_scratch_;      // one read's data out of the telnet layer
  bool modem_lines_ = false;    // the port can tell the carrier-detect line
  bool dtr_untrusted_ = false;  // the network port left a DTR request unanswered
  bool got_modem_state_ = false;
  bool dcd_ = false;
  bool gone_ = false;
  HandshakeKind handshake_ = HandshakeKind::Cts;
  CarrierWatchMode carrier_watch_ = CarrierWatchMode::Off;
  std::string error_;
  std::string warning_;

  std::deque<unsigned char> rx_;
  bool rx_held_ = false;  // gensio's reading stopped while our buffer is full
  bool sent_xoff_ = false;
  bool tx_paused_ = false;  // the modem sent XOFF
  std::string tx_;
  std::size_t tx_sent_ = 0;  // bytes at the front of tx_ already handed on
  // A network port's bytes as they go on the wire (data escaped, telnet commands between),
  // taken from tx_ and urgent_ a block at a time.
  std::string wire_;
  std::size_t wire_sent_ = 0;
  std::size_t TxPending() const { return tx_.size() - tx_sent_ + wire_.size() - wire_sent_; }
  // XON/XOFF of our own (and on the network telnet commands), ahead of the waiting data
  std::string urgent_;
  double last_tx_progress_ = 0;
  std::deque<Pending> pendings_;
};

}  // namespace cs::serial
