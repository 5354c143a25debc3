#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/modemsim/line_server.h"
#include "tools/modemsim/modem_line.h"
#include "tools/modemsim/sim_line.h"

namespace cs::modemsim {

// What the simulator plays, from its command line.
struct Scenario {
  int port = 2217;
  std::string port_file;
  std::string log_path;
  std::string pty_link;      // serve a pseudo-terminal (linked there) instead of a socket
  std::string caller_pty;    // the caller's terminal is a pseudo-terminal (linked there)
  std::string capture_path;  // every byte the door sends is written there
  std::string line = "modem";
  double drop_after = -1;  // the far end drops the carrier this long after the door connects
  ModemScenario modem;     // the modem line: the call, the caller's script, the dial outcomes
  Faults faults;
  bool once = false;
  bool help = false;
};

extern const char* const kUsage;

// The usual caller of the sample board (cs-demo's), as arguments: he answers every question of
// the briefing (the simulation of ATA included), writes down the session password, hangs up
// when asked, answers the call-back's RING with ATA and types both passwords. --usual-caller
// stands for these; options after it add to them.
extern const std::vector<std::string> kUsualCaller;

bool ParseScenario(int argc, char** argv, Scenario* sc, std::string* error);
// Same, from a list of arguments (without the program name).
// Turns \r, \n, \e, \t, \\ and \xHH in a script text into their bytes.
std::string Unescape(const std::string& text);
// A dial outcome: "CONNECT 2400@3" (result and seconds), "BUSY", "NO ANSWER@20", "silence",
// "ringing". False when it cannot be read.
bool ParseDialOutcome(const std::string& text, sim::DialOutcome* out);

bool ParseScenarioArgs(const std::vector<std::string>& args, Scenario* sc, std::string* error);

std::unique_ptr<SimLine> MakeLine(const Scenario& sc, EventLog& log);

}  // namespace cs::modemsim
