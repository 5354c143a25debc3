#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cs::explore {

// Something that happens at a moment of the session (seconds after its start).
struct TimedEvent {
  double at = 0;
  std::string kind;  // modem: noise, blip, power, ring, storm; sysop: altc, alth, alta, alts,
                     // altx, esc
  std::string arg;   // noise: the bytes; blip, power, storm, altc: seconds; ring: how many
                     // rings; altx: the answer key
  bool operator==(const TimedEvent&) const = default;
};

// One whole session, as a seed describes it: printable, readable back, and small enough to
// shrink by hand. Every field has the value of an ordinary, well-behaved session by default.
struct Plan {
  std::uint64_t seed = 0;
  // The families of behaviour this seed switched on (for the report's table).
  std::vector<std::string> families;

  // CS.CFG: settings that differ from the road's settings, by name.
  std::vector<std::pair<std::string, std::string>> settings;
  // The machine's clock at the start: days after Monday 10 December 1990, seconds after
  // midnight.
  int day = 0;
  int start = 12 * 3600;

  // DORINFO1.DEF.
  std::string baud = "2400";
  int ansi = 1;
  std::string security = "10";
  std::string minutes = "45";
  std::string drop_damage = "none";  // none, short, blank, noise, missing
  // EXITINFO.BBS.
  int exit_length = 1493;
  int screen_length = 24;
  bool exit_damage = false;  // bytes the door does not own scrambled
  std::string data = "555-1234";
  std::string voice = "314-555-9876";
  std::string password = "SECRET";
  // USERS.BBS: other users, of whom `dupes` share the caller's data number; -1: no file.
  int users = 0;
  int dupes = 0;
  // PHONENUM.CTL and CSPHONE.CTL lines (absent when the list is empty and the flag unset).
  bool phonenum = false;
  std::vector<std::string> phonenum_lines;
  bool csphone = false;
  std::vector<std::string> csphone_lines;
  int welcome = 0;  // 0 none, 1 a short .ASC, 2 a long .ANS
  bool log_exists = true;

  // The caller: one letter per question he meets, in order (R right answer, W wrong, G
  // garbage, L an over-long line, S silence, T typing ahead during the output, H hanging up);
  // questions past the end get the right answer.
  std::string answers;
  double hang_up_at = -1;  // hangs up at that moment whatever is happening; -1 never
  // Keys the caller types at a moment whatever the screen shows (kind "type", arg the bytes).
  std::vector<TimedEvent> typing;

  // The modem: how each dial command ends, in order ("RESULT@seconds", "silent", "ringing");
  // dials past the end find nobody (NO CARRIER after S7).
  std::vector<std::string> dials{"CONNECT 2400@15"};
  std::vector<TimedEvent> modem_events;

  // The sysop's keys.
  std::vector<TimedEvent> keys;

  // The disk: none, nospace, eio, rename, crash (what the save of EXITINFO.BBS meets).
  std::string disk = "none";

  bool operator==(const Plan&) const = default;
};

// The plan a seed stands for (swarm switches first, then one stream per concern).
Plan GeneratePlan(std::uint64_t seed);

// The plan as text, one item a line; ReadPlan reads it back (nullopt with `error` set on a
// line it does not understand).
std::string PrintPlan(const Plan& plan);
std::optional<Plan> ReadPlan(const std::string& text, std::string& error);

}  // namespace cs::explore
