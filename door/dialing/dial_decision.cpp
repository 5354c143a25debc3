/*
 * Settles how the chosen number is dialed and whether it counts as long distance, or ends the
 * session with a refusal. MakeDialDecision asks the caller, runs CSPHONE.CTL through
 * RunControlStage when the working mode is not None, and falls back on JudgeByRules when the file
 * decides nothing. The refusal functions show their text, log, wait and throw SessionStop.
 * CurrentDialRules gathers the settings and the current hour for both stages.
 */
#include "door/dialing/dial_decision.h"

#include "door/base/colours.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/bbsfiles/line_reader.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/dialing/hours.h"
#include "platform/files.h"

namespace cs {

namespace {

using Usage = setting::DialControlUsage;
// CSPHONE.CTL is read in pieces of at most this many bytes, the line end included.
constexpr std::size_t kControlReadWindow = 45;

// A yes/no question where ENTER means no; a time-out or lost carrier ends the session.
bool AskYesNo(Door& door, const std::string& prompt) {
  // Only the listed keys are accepted: Y or y gives true, while ENTER, N and n give false.
  const std::optional<char> key =
      PromptKey(door, colour::White, colour::Black, prompt, "\rNnYy", PromptEnd::NewLine);
  if (!key) throw SessionStop{};
  return *key == 'Y' || *key == 'y';
}

bool AskTollQuestion(Door& door, const std::string& number) {
  // Shows the number in its local form, e.g. 555-1234 for 314-555-1234.
  return AskYesNo(door, "  We'll be dialing " + DialNumberFor(DialForm::Local, number) +
                            ". Is this a toll call? (N/y):");
}

[[noreturn]] void ReturnAfterRefusal(Door& door, Fore fg) {
  BlankLines(door, 1);
  SendLine(door, fg, colour::Black,
           "  Returning you to " + door.cfg.BbsName + ". Please try again!");
  door.machine.clock.WaitSeconds(2);
  throw SessionStop{};
}

}  // namespace

DialRules CurrentDialRules(Door& door) {
  const WorkingSettings& c = door.cfg;
  // The hour is read once, so both windows are judged at the same hour.
  const int hour = CurrentHour(door);
  DialRules rules;
  rules.area_code = c.AreaCode;
  rules.long_distance = c.LongDistance;
  rules.ld_hours_now = InDialWindow(hour, c.LdStartHour, c.LdEndHour);
  rules.toll_calling = c.TollCalling;
  rules.toll_hours_now = InDialWindow(hour, c.TollStartHour, c.TollEndHour);
  return rules;
}

bool AskCouldBeToll(Door& door) {
  return AskYesNo(door, "  COULD this be a toll or long distance call? (i.e. 1 + number) (N/y)");
}

void RefuseLongDistance(Door& door, RefusedBy refused_by) {
  // A refusal from CSPHONE.CTL is shown in yellow with the area-code wording; one from the rules
  // is shown in light red.
  const bool area_code_wording = refused_by == RefusedBy::ControlFile;
  const Fore fg = area_code_wording ? colour::Yellow : colour::LightRed;
  BlankLines(door, 1);
  LogLine(door, "  User has requested to make a long distance call out of LD hours.");
  // With LongDistance on, the caller is told the window; with it off, he is told such calls are
  // not made at all.
  if (door.cfg.LongDistance) {
    SendLine(door, fg, colour::Black,
             "  Long distance or toll calls made only from" +
                 DailyHoursText(door.cfg.LdStartHour, door.cfg.LdEndHour));
  } else {
    SendLine(door, fg, colour::Black,
             area_code_wording
                 ? "  In order to cut costs, this system doesn't make calls to your area code. "
                 : "  In order to cut costs, this system doesn't make long distance calls. ");
    SendLine(door, fg, colour::Black,
             "  Please leave a comment to the sysop. He'll take care of your validation.");
  }
  ReturnAfterRefusal(door, fg);
}

void RefuseToll(Door& door) {
  BlankLines(door, 1);
  LogLine(door, "  User has requested to make a toll call out of toll hours.");
  if (door.cfg.TollCalling) {
    SendLine(door, colour::LightRed, colour::Black,
             "  Toll calls are made only from" +
                 DailyHoursText(door.cfg.TollStartHour, door.cfg.TollEndHour));
  } else {
    SendLine(door, colour::LightRed, colour::Black,
             "  In order to cut costs, this system doesn't make toll calls. ");
    SendLine(door, colour::LightRed, colour::Black,
             "  Please leave a comment to the sysop. He'll take care of your validation.");
  }
  ReturnAfterRefusal(door, colour::LightRed);
}

void RefuseOutOfRange(Door& door) {
  ClearScreen(door, colour::LightGrey, colour::Black);
  BlankLines(door, 2);
  SendLine(door, colour::Yellow, colour::Black,
           "  Your number is NOT within the dialing range of this BBS.");
  SendLine(door, colour::Yellow, colour::Black,
           "  Please leave a comment to the sysop and he will take care of your validation");
  SendLine(door, colour::Yellow, colour::Black, "  personally. We regret the inconvienance.");
  LogLine(door, "  User's number did not check while CS was operating under ABSOLUTE mode.");
  LogLine(door, "  Terminating session as a result.");
  door.machine.clock.WaitSeconds(2);
  throw SessionStop{};
}

DialDecision MakeDialDecision(Door& door, const std::string& number, Usage dial_control_usage) {
  DialDecision decision;
  Usage& mode = decision.dial_control_usage;
  mode = dial_control_usage;
  // Under Partial or Absolute Control the question is put off, and true holds until the file or
  // the later question changes it.
  bool could_be = mode == Usage::None ? AskCouldBeToll(door) : true;

  StageOutcome stage;
  if (mode != Usage::None) {
    const auto path = FindInFolder(door.work_dir, "CSPHONE.CTL");
    if (FileExists(path)) {
      {
        // A file that cannot be opened or read gives no pieces: it acts as an empty file.
        LinePieceReader reader(path, kControlReadWindow);
        // The toll question is asked only when a matching exchange line is under ?TC or ?TA.
        stage = RunControlStage([&](std::string& piece) { return reader.Read(piece); }, number,
                                CurrentDialRules(door), mode == Usage::Absolute,
                                [&] { return AskTollQuestion(door, number); });
      }  // the file is closed here
      switch (stage.result) {
        case StageResult::Decided:
          if (stage.during_ld_hours)
            LogLine(door, "  User has requested to make a long distance call during LD hours.");
          LogLine(door, "  CSPHONE.CTL has overridden LD/toll hour prompting and checking.");
          SendLine(door, colour::LightGreen, colour::Black,
                   "  Guess what! The sysop will make this call!");
          could_be = false;
          // Lowering the mode to Partial is what lets an Absolute session get past
          // RefuseOutOfRange below.
          mode = Usage::Partial;
          break;
        case StageResult::HandedOver:
          // The caller's yes stays in could_be, so the rules decide without asking again.
          mode = Usage::Partial;
          break;
        case StageResult::LongDistanceRefused:
          // RefuseLongDistance never returns, so this case does not fall into the next one.
          RefuseLongDistance(door, RefusedBy::ControlFile);
        case StageResult::Undecided:
          break;
      }
    }
  }

  // True only when the setting was Partial and the file is missing or decided nothing; a lowered
  // mode comes with a Decided or HandedOver result.
  if (mode == Usage::Partial && stage.result == StageResult::Undecided)
    could_be = AskCouldBeToll(door);
  // Still Absolute means the file is missing or no line decided, so the number is out of range.
  if (mode == Usage::Absolute) RefuseOutOfRange(door);

  if (stage.result == StageResult::Decided) {
    decision.dial_number = DialNumberFor(stage.form, number);
    decision.long_distance_call = stage.long_distance_call;
    return decision;
  }
  // The hour is read again here for the rules.
  const RulesOutcome rules = JudgeByRules(could_be, number, CurrentDialRules(door));
  decision.long_distance_call = rules.long_distance_call;
  // Each refusal ends the session, so the log line and dial number below belong to an allowed
  // call.
  if (rules.refusal == Refusal::LongDistance) RefuseLongDistance(door, RefusedBy::Rules);
  if (rules.refusal == Refusal::Toll) RefuseToll(door);
  if (!rules.log_line.empty()) LogLine(door, rules.log_line);
  // A caller who answered N gives could_be false and the Local form, e.g. 555-1234.
  decision.dial_number = DialNumberFor(rules.form, number);
  return decision;
}

}  // namespace cs
