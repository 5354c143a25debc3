#include "tools/modemsim/scenario.h"

#include <cstdlib>

namespace cs::modemsim {

const char* const kUsage =
    "usage: cs_modemsim [options]\n"
    "Serves a simulated modem line over RFC 2217 on 127.0.0.1.\n"
    "  --port N           TCP port (default 2217; 0 picks a free one)\n"
    "  --port-file FILE   write the port number there once listening\n"
    "  --log FILE         write the event log there (default: standard error)\n"
    "  --line echo        a line with the carrier up that echoes what the door sends\n"
    "  --drop-after S     the far end drops the carrier S seconds after the door connects\n"
    "  --fault F          misbehave: refuse | silent | malformed | broken |\n                     stall-after=S | close-after=S\n"
    "  --once             stop when the first connection ends\n";

namespace {
bool Number(const std::string& text, double* out) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || v < 0) return false;
  *out = v;
  return true;
}
}  // namespace

bool ParseScenarioArgs(const std::vector<std::string>& args, Scenario* sc, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      sc->help = true;
    } else if (a == "--once") {
      sc->once = true;
    } else if (a == "--port") {
      double n = 0;
      if (!value(&v) || !Number(v, &n) || n > 65535) {
        if (error->empty()) *error = "--port needs a TCP port number";
        return false;
      }
      sc->port = static_cast<int>(n);
    } else if (a == "--port-file") {
      if (!value(&sc->port_file)) return false;
    } else if (a == "--log") {
      if (!value(&sc->log_path)) return false;
    } else if (a == "--line") {
      if (!value(&sc->line)) return false;
      if (sc->line != "echo") {
        *error = "unknown line \"" + sc->line + "\"";
        return false;
      }
    } else if (a == "--drop-after") {
      if (!value(&v) || !Number(v, &sc->drop_after)) {
        if (error->empty()) *error = "--drop-after needs seconds";
        return false;
      }
    } else if (a == "--fault") {
      if (!value(&v)) return false;
      double s = 0;
      if (v == "refuse") {
        sc->faults.refuse = true;
      } else if (v == "silent") {
        sc->faults.silent = true;
      } else if (v == "malformed") {
        sc->faults.malformed = true;
      } else if (v == "broken") {
        sc->faults.broken = true;
      } else if (v.rfind("stall-after=", 0) == 0 && Number(v.substr(12), &s)) {
        sc->faults.stall_after = s;
      } else if (v.rfind("close-after=", 0) == 0 && Number(v.substr(12), &s)) {
        sc->faults.close_after = s;
      } else {
        *error = "unknown fault \"" + v + "\"";
        return false;
      }
    } else {
      *error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

bool ParseScenario(int argc, char** argv, Scenario* sc, std::string* error) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ParseScenarioArgs(args, sc, error);
}

std::unique_ptr<SimLine> MakeLine(const Scenario& sc, EventLog&) {
  return std::make_unique<EchoLine>(sc.drop_after);
}

}  // namespace cs::modemsim
