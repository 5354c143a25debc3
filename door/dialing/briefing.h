#pragma once

#include <string>

#include "door/base/door.h"
#include "door/bbsfiles/user_base.h"
#include "door/dialing/dial_decision.h"

namespace cs {

// The briefing that prepares the caller for the call-back, in three steps the session driver
// runs in order. Every way out other than the normal return ends the session inside.

// Greets the caller, explains the procedure and the long-distance and toll policy, lets him
// back out, completes and screens his numbers. `lock_out` comes back set when a number is
// barred. A user base that is missing or fails to read stops the introduction at once: the
// scan's result says so (Scanned otherwise).
UserBaseScan BriefingIntroduction(Door& door, std::string& data_number, std::string& voice_number,
                                  int dupe_handling, bool& lock_out);

// Teaches the caller to make his modem answer (ATA at RING), with an optional simulation.
void BriefingInstructions(Door& door);

// What the questionnaire settled for the call-back.
struct CallBackPlan {
  DialDecision decision;         // the number as dialed, the cost, the working mode
  std::string session_password;  // the time of day (hh:mm:ss) it was shown at
};

// Asks which number to call (both formatted), settles how it is dialled, shows the session
// password and gives a last chance to abort. Returns when the caller is to hang up for the
// call-back.
CallBackPlan BriefingQuestionnaire(Door& door, const std::string& data_number,
                                   const std::string& voice_number,
                                   setting::DialControlUsage dial_control_usage);

}  // namespace cs
