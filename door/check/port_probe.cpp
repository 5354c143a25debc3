#include <string>

#include "door/check/set_up_check.h"

namespace cs::check {

namespace {

// How long the modem has to answer the initialisation.
constexpr double kAnswerSeconds = 3.0;

}  // namespace

PortProbe ProbePort(SerialPort& port, Clock& clock, const PortSettings& settings,
                    ModemInit send_init, const std::string& init) {
  PortProbe p;
  if (!port.Open(settings)) {
    p.error = port.LastError();
    return p;
  }
  p.opened = true;
  p.warning = port.Warning();
  p.carrier_known = port.ReportsCarrier();
  p.carrier = p.carrier_known && !port.CarrierLost();
  // A modem with a call on line is in data mode: the command would go to the caller.
  if (send_init == ModemInit::Send && !p.carrier) {
    p.init_sent = true;
    port.DiscardInput();
    port.SendString(init + "\r");
    const double start = clock.TimeOfDay();
    auto time_up = [&] { return SecondsSince(start, clock.TimeOfDay()) >= kAnswerSeconds; };
    auto answered = [&] {
      return p.modem_answer.find("OK\r") != std::string::npos ||
             p.modem_answer.find("ERROR") != std::string::npos;
    };
    // A modem (or a line) that keeps talking must neither hold the check past its time nor
    // fill the memory: the answer kept is bounded and the time is looked at after every byte.
    while (!answered() && !p.answer_cut && !time_up()) {
      while (port.Available() > 0 && !answered() && !time_up()) {
        const int c = port.ReadChar();
        if (c < 0) break;
        if (p.modem_answer.size() >= kModemAnswerLimit) {
          p.answer_cut = true;
          break;
        }
        p.modem_answer += static_cast<char>(c);
      }
      if (answered() || p.answer_cut || time_up()) break;
      clock.WaitNextTick();
    }
  }
  port.Close();
  return p;
}

}  // namespace cs::check
