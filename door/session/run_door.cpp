#include "door/base/colours.h"
#include "door/base/end_session.h"
#include "door/dialing/briefing.h"
#include "door/session/bbs_files.h"
#include "door/session/call_back.h"
#include "door/session/driver.h"
#include "door/session/session.h"
#include "door/session/start_up.h"
#include "door/session/verification.h"

namespace cs {

void RunDoor(Door& door) {
  StartUp(door);
  AlreadyValidatedCheck(door);
  StartOfSession(door);
  TerminalTest(door);
  ShowWelcomeFile(door);

  SessionState& s = door.session;
  ReportUserBaseFailure(door, BriefingIntroduction(door, s.DataNumber, s.VoiceNumber,
                                                   door.cfg.DupeHandling, s.LockOut));
  if (s.LockOut) LockOutCaller(door);
  BriefingInstructions(door);
  const CallBackPlan plan =
      BriefingQuestionnaire(door, s.DataNumber, s.VoiceNumber, door.cfg.DialControlUsage);
  s.DialNumber = plan.decision.dial_number;
  s.SessionPassword = plan.session_password;
  if (plan.decision.long_distance_call) s.LongDistanceCall = true;
  door.cfg.DialControlUsage = plan.decision.dial_control_usage;
  door.machine.screen.SetColour(colour::LightGrey, colour::Black);

  if (s.LocalMode) LocalStop(door);
  HangUpForCallBack(door);
  CallBack(door);
  VerifyCaller(door);
  EndSession(door);
}

}  // namespace cs
