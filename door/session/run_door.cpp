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
  BriefingQuestionnaire(door, s.DataNumber, s.VoiceNumber, s.DialNumber, s.SessionPassword,
                        s.LongDistanceCall, door.cfg.DialControlUsage);
  door.machine.screen.SetColour(7, 0);

  if (s.LocalMode) LocalStop(door);
  HangUpForCallBack(door);
  CallBack(door);
  VerifyCaller(door);
  EndSession(door);
}

}  // namespace cs
