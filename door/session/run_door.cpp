#include <exception>
#include <functional>
#include <string>

#include "door/base/colours.h"
#include "door/base/local_report.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/dialing/briefing.h"
#include "door/session/bbs_files.h"
#include "door/session/call_back.h"
#include "door/session/driver.h"
#include "door/session/end_session.h"
#include "door/session/session.h"
#include "door/session/start_up.h"
#include "door/session/verification.h"

namespace cs {

namespace {

void RunPhases(Door& door) {
  StartUp(door);
  AlreadyValidatedCheck(door);
  StartOfSession(door);
  TerminalTest(door);
  ShowWelcomeFile(door);

  SessionState& s = door.session;
  const ScreenedNumbers screened =
      BriefingIntroduction(door, s.DataNumber, s.VoiceNumber, door.cfg.DupeHandling);
  ReportUserBaseFailure(door, screened.scan);
  s.DataNumber = screened.data_number;
  s.VoiceNumber = screened.voice_number;
  s.LockOut = screened.lock_out;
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
}

// A fault of the door itself (out of memory, a broken invariant) still ends the session the
// usual way: the sysop finds it in the log and the BBS gets the caller back.
void ReportInternalError(Door& door, const std::string& what) {
  LogLine(door, "  !!! Internal error: " + what + " !!!");
  CopyReportLine(door, "INTERNAL ERROR: " + what);
}

}  // namespace

void RunDoor(Door& door) {
  RunDoor(door, [&door] { RunPhases(door); });
}

void RunDoor(Door& door, const std::function<void()>& phases) {
  try {
    phases();
  } catch (const SessionStop&) {
    // The usual way out: whoever stopped the session has said why.
  } catch (const std::exception& e) {
    ReportInternalError(door, e.what());
  } catch (...) {
    ReportInternalError(door, "unknown exception");
  }
  try {
    EndSession(door);
  } catch (...) {
    // A fault in the end itself still must not turn into an abort: the BBS expects status 0
    // and gets the caller back all the same.
  }
}

}  // namespace cs
