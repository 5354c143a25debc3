#include <exception>
#include <string>

#include "door/base/colours.h"
#include "door/base/end_session.h"
#include "door/base/local_report.h"
#include "door/dialing/briefing.h"
#include "door/session/bbs_files.h"
#include "door/session/call_back.h"
#include "door/session/driver.h"
#include "door/session/session.h"
#include "door/session/start_up.h"
#include "door/session/verification.h"

namespace cs {

namespace {

[[noreturn]] void RunPhases(Door& door) {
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

// A fault of the door itself (out of memory, a broken invariant) still ends the session the
// usual way: the sysop finds it in the log and the BBS gets the caller back.
[[noreturn]] void EndAfterInternalError(Door& door, const std::string& what) {
  LogLine(door, "  !!! Internal error: " + what + " !!!");
  CopyReportLine(door, "INTERNAL ERROR: " + what);
  EndSession(door);
}

}  // namespace

void RunDoor(Door& door) {
  try {
    RunPhases(door);
  } catch (const SessionEnded&) {
    throw;
  } catch (const std::exception& e) {
    EndAfterInternalError(door, e.what());
  } catch (...) {
    EndAfterInternalError(door, "unknown exception");
  }
}

}  // namespace cs
