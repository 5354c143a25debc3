#pragma once

#include <string>

#include "door/base/door.h"
#include "door/bbsfiles/user_base.h"
#include "door/dialing/dial_decision.h"
#include "door/dialing/screening.h"

namespace cs {

// The briefing that prepares the caller for the call-back, in three steps the session driver
// runs in order. Every way out other than the normal return ends the session inside.

// Greets the caller, explains the procedure and the long-distance and toll policy, lets him
// back out, completes and screens his numbers (they come in without dashes). What comes back
// are the numbers as screened and whether one is barred; a user base that is missing or fails
// to read stops the introduction at once, and the result's scan says so.
ScreenedNumbers BriefingIntroduction(Door& door, const std::string& data_number,
                                     const std::string& voice_number,
                                     setting::DupeHandling dupe_handling);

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
