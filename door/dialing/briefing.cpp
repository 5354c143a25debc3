/*
 * Runs the caller's side of the call-back briefing in three steps. The introduction shows the
 * long-distance and toll policies, asks whether to go on, then completes and screens the phone
 * numbers. The instructions explain how to answer with ATA and offer a simulation of it. The
 * questionnaire picks the number to call, takes a dial decision and hands out the session
 * password. Every question goes through AskKey or PromptKey. A time-out, a lost carrier, a refusal
 * or an abort leaves by throwing SessionStop, so a function returns only when the caller chose to
 * go on.
 */
#include "door/dialing/briefing.h"

#include <initializer_list>
#include <string>

#include "door/base/colours.h"
#include "door/base/log_line.h"
#include "door/base/session_stop.h"
#include "door/base/working_settings.h"
#include "door/console/input.h"
#include "door/console/output.h"
#include "door/dialing/dial_decision.h"
#include "door/dialing/hours.h"
#include "door/dialing/phone_number.h"
#include "door/dialing/screening.h"
#include "door/modem/modem.h"

namespace cs {

namespace {

// The key ENTER sends, used to build one-key answer sets such as the simulation's "next step"
// prompt.
constexpr char kEnter = '\r';

// Each string becomes its own line, sent in order in the same foreground on black.
void Lines(Door& door, Fore fg, std::initializer_list<const char*> lines) {
  for (const char* line : lines) SendLine(door, fg, colour::Black, line);
}

// Asks for one of `keys` with the inactivity limit given (or the one in force when 0); a
// time-out or a lost carrier ends the session. Returns the key taken.
char AskKey(Door& door, Fore fg, const std::string& prompt, const std::string& keys, int limit,
            PromptEnd end) {
  // The limit is stored on the door and stays after the prompt, so a later call passing 0 inherits
  // whatever the last prompt set.
  if (limit > 0) door.InactivityLimit = limit;
  const std::optional<char> answer = PromptKey(door, fg, colour::Black, prompt, keys, end);
  // PromptKey gives nothing on a time-out or a lost carrier; both end the session here, so callers
  // always get a key from `keys`.
  if (!answer) throw SessionStop{};
  return *answer;
}

// Only N counts as a refusal, so ENTER and Y both mean yes wherever this is used.
bool IsNo(char key) { return key == 'N' || key == 'n'; }

// The long-distance policy; true when the caller is only to press ENTER to go on.
bool ShowLongDistancePolicy(Door& door) {
  // Returns true only under Absolute dial control with long distance allowed; every other case
  // either describes the policy or shows nothing and returns false.
  const WorkingSettings& cfg = door.cfg;
  if (cfg.DialControlUsage != setting::DialControlUsage::Absolute) {
    if (cfg.LongDistance) {
      SendText(door, colour::LightRed, colour::Black, "  This system ");
      SendText(door, colour::White, colour::Red, " DOES ");
      SendLine(door, colour::LightRed, colour::Black, " make long distance calls.");
      // The hours line is added only when the current hour falls outside the long-distance window,
      // to tell the caller when calls are made.
      if (InDialWindow(CurrentHour(door), cfg.LdStartHour, cfg.LdEndHour)) {
        SendLine(door, colour::LightRed, colour::Black,
                 "  Long distance dialing hours are in effect at this time.");
      } else {
        SendText(door, colour::LightRed, colour::Black, "  Long distance dialing hours are ");
        SendText(door, colour::White, colour::Red, " NOT ");
        SendLine(door, colour::LightRed, colour::Black, " in effect at this time.");
        SendLine(door, colour::LightRed, colour::Black,
                 LongDistanceHoursLine(cfg.LdStartHour, cfg.LdEndHour));
      }
    } else {
      SendText(door, colour::LightRed, colour::Black, "  This system does ");
      SendText(door, colour::White, colour::Red, " NOT ");
      SendLine(door, colour::LightRed, colour::Black, " make long distance calls");
    }
    return false;
  }
  // Reached only under Absolute dial control; without long distance nothing is shown here, since
  // qualification is worked out later.
  if (cfg.DialControlUsage == setting::DialControlUsage::Absolute && cfg.LongDistance) {
    SendLine(door, colour::LightRed, colour::Black,
             "  This system MAY make a long distance call if your number qualifies.");
    SendLine(door, colour::LightMagenta, colour::Black,
             "  Please proceed to determine if you qualify.");
    return true;
  }
  return false;
}

void ShowTollPolicy(Door& door) {
  // Under Absolute dial control the toll policy is not shown at all.
  if (door.cfg.DialControlUsage == setting::DialControlUsage::Absolute) return;
  if (door.cfg.TollCalling) {
    SendText(door, colour::LightRed, colour::Black, "  This system ");
    SendText(door, colour::White, colour::Red, " DOES ");
    SendLine(door, colour::LightRed, colour::Black, " make certain toll calls.");
  } else {
    SendText(door, colour::LightRed, colour::Black, "  This system does ");
    SendText(door, colour::White, colour::Red, " NOT ");
    SendLine(door, colour::LightRed, colour::Black, " make toll calls.");
  }
}

// Always ends by throwing SessionStop, whether the caller presses ENTER or the 60-second wait runs
// out, so PromptKey's result is not needed.
[[noreturn]] void TerminatedByCaller(Door& door) {
  const WorkingSettings& cfg = door.cfg;
  BlankLines(door, 1);
  SendLine(door, colour::Blink + colour::White, colour::Black,
           "  CALL BACK VERIFICATION TERMINATED BY USER.");
  BlankLines(door, 2);
  SendLine(door, colour::Yellow, colour::Black,
           "  Please leave a comment to the SysOp explaining your situation.");
  BlankLines(door, 1);
  Lines(door, colour::LightCyan,
        {"  He realises that, for a variety of reasons, you may not be able to",
         "  take a call back right now. Please leave a number where you can be",
         "  reached and a time when it would be convenient to call you by",
         "  telephone. We regret any inconvienance that this may cause."});
  BlankLines(door, 1);
  SendLine(door, colour::LightRed, colour::Black,
           "  The name of " + cfg.BbsName + "'s SysOp is " + cfg.SysopName + ".");
  BlankLines(door, 2);
  // Set directly instead of through AskKey, because a time-out here must not throw before the
  // message is read out; it ends the same way below.
  door.InactivityLimit = 60;
  PromptKey(door, colour::White, colour::Black,
            "  <WAITING> Please press enter to return to " + cfg.BbsName + ".", "\r",
            PromptEnd::Erase);
  throw SessionStop{};
}

// One step of the ATA simulation: what is happening below, then what the caller would see.
void SimulationStep(Door& door, int row, Fore fg, const char* explanation, int screen_row,
                    const std::string& shows) {
  GotoRowCol(door, row, 1);
  SendLine(door, fg, colour::Black, explanation);
  door.machine.clock.WaitSeconds(2);
  GotoRowCol(door, screen_row, 1);
  SendLine(door, colour::LightGrey, colour::Black, shows);
}

void NextStepPrompt(Door& door, Fore fg, const std::string& prompt) {
  // Row 21 is the prompt line below both halves. PromptEnd::Erase clears it so each step's prompt
  // reuses it, with a 120-second limit each time.
  GotoRowCol(door, 21, 1);
  AskKey(door, fg, prompt, std::string(1, kEnter), 120, PromptEnd::Erase);
}

void RunSimulation(Door& door) {
  // One bar character, repeated by `bars` to draw the two headings. The first heading is 29 + 19 +
  // 29 = 77 characters wide, the second 28 + 21 + 27 = 76.
  const std::string bar(1, static_cast<char>(205));
  auto bars = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += bar;
    return s;
  };
  SendLine(door, colour::White, colour::Black, bars(29) + "[ What you'll see ]" + bars(29));
  // The lower half's heading sits on row 11; explanations go on rows 12 to 16 and the terminal
  // lines on rows 2 to 7.
  GotoRowCol(door, 11, 1);
  SendLine(door, colour::White, colour::Black, bars(28) + "[ What is happening ]" + bars(27));
  GotoRowCol(door, 21, 1);
  const char begin =
      AskKey(door, colour::White,
             "Press enter to begin simulation, A to abort (CR,a):", std::string("\rAa"), 120,
             PromptEnd::Erase);
  // A or a skips the whole simulation; only ENTER starts it.
  if (begin == 'A' || begin == 'a') return;

  const std::string next = "Press enter for the next step.";
  SimulationStep(door, 12, colour::LightCyan, "1) You've disconnected.", 2, "NO CARRIER");
  NextStepPrompt(door, colour::White, next);
  SimulationStep(door, 13, colour::LightRed, "2) You type ATA and DO NOT press enter.", 3, "ATA");
  NextStepPrompt(door, colour::White, next);
  SimulationStep(door, 14, colour::LightMagenta,
                 "3) You wait until Call-Sentinel calls (1 to 4 minutes, max).", 4, "RING");
  // A second RING two seconds later, on row 5, mimics the phone ringing again before the caller
  // answers.
  door.machine.clock.WaitSeconds(2);
  GotoRowCol(door, 5, 1);
  SendLine(door, colour::LightGrey, colour::Black, "RING");
  NextStepPrompt(door, colour::White, next);
  SimulationStep(door, 15, colour::Yellow,
                 "4) You press enter, causing the waiting ATA command to be executed.", 6,
                 "CONNECT" + NumberText(door.drop.BbsBaud));
  NextStepPrompt(door, colour::White, next);
  SimulationStep(door, 16, colour::LightCyan,
                 "5) The validation process (entering passwords) begins.", 7,
                 "This is Call-Sentinel calling for " + door.drop.UserName + " . . . ..");
  NextStepPrompt(door, colour::LightRed,
                 "<WAITING> The simulation is concluded. Press enter to continue.");
}

}  // namespace

// Returns what ScreenPhoneNumbers decides for the completed numbers. A refusal or a time-out never
// returns.
ScreenedNumbers BriefingIntroduction(Door& door, const std::string& data_number,
                                     const std::string& voice_number,
                                     setting::DupeHandling dupe_handling) {
  const WorkingSettings& cfg = door.cfg;
  ClearScreen(door, colour::Yellow, colour::Black);
  SendText(door, colour::Yellow, colour::Black, "Welcome to ");
  SendLine(door, colour::White, colour::Black, std::string(kNameVersion));
  BlankLines(door, 1);
  SendText(door, colour::LightRed, colour::Black, "     Welcome to ");
  SendText(door, colour::White, colour::Black, cfg.BbsName + ", ");
  SendLine(door, colour::Yellow, colour::Black, door.drop.UserName + "!");
  BlankLines(door, 1);

  SendText(door, colour::LightCyan, colour::Black, "     Call-Sentinel ");
  Lines(door, colour::LightGreen,
        {"is an automated call back verification system. This sounds ",
         "  pretty complicated, but trust me, it isn't. All this boils down to is that",
         "  the system calls you back at the number you gave, to make sure that it is",
         "  really yours. For you this means access to the BBS almost at once, and for",
         "  the SysOp a lot less work validating new users."});
  BlankLines(door, 1);

  SendText(door, colour::LightCyan, colour::Black, "     Call-Sentinel ");
  Lines(door, colour::Yellow,
        {"is going to ask you several questions, almost all of which",
         "  are related to your phone number and how it should be treated. You will",
         "  also receive instructions on how to make your modem answer the phone. Once"});
  SendText(door, colour::Yellow, colour::Black, "  all of the questions have been answered, ");
  SendText(door, colour::LightCyan, colour::Black, "Call-Sentinel ");
  SendLine(door, colour::Yellow, colour::Black, "will disconnect and");
  Lines(door, colour::Yellow,
        {"  then will call you right back. You will be prompted for your password and",
         "  a session password that you will get before hanging up. So, let's move",
         "  on to our first question!"});
  BlankLines(door, 1);

  // The policy decides the answer set: ENTER alone when the caller must go on to learn whether
  // they qualify, otherwise Y/N with ENTER meaning yes. Both wait 180 seconds.
  const bool enter_only = ShowLongDistancePolicy(door);
  ShowTollPolicy(door);
  BlankLines(door, 1);
  const char answer = enter_only ? AskKey(door, colour::Yellow, "  Press ENTER to continue. (CR)",
                                          "\r", 180, PromptEnd::Erase)
                                 : AskKey(door, colour::Yellow, "  Do you want to continue? (Y/n)",
                                          "\rYynN", 180, PromptEnd::Erase);
  // The screen is cleared before a refusal is handled, so the termination text starts on a clean
  // screen.
  ClearScreen(door, colour::Yellow, colour::Black);
  if (IsNo(answer)) TerminatedByCaller(door);

  // Screening works on the completed numbers, not on the raw ones passed in.
  const PhoneNumbers completed = CompletePhoneNumbers(door, {data_number, voice_number});
  return ScreenPhoneNumbers(door, completed.data_number, completed.voice_number, dupe_handling);
}

void BriefingInstructions(Door& door) {
  SendLine(door, colour::LightCyan, colour::Black,
           "         A BLOCK OF INSTRUCTIONS AND WHAT TO EXPECT FROM CALL-SENTINEL");
  BlankLines(door, 1);

  SendText(door, colour::White, colour::Black, "    Call-Sentinel ");
  SendText(door, colour::Yellow, colour::Black, "will call you back shortly. Once connected, ");
  SendLine(door, colour::White, colour::Black, "Call-Sentinel ");
  Lines(door, colour::Yellow,
        {"  will ask you your password again. Also, a special session password will",
         "  be given to you before you hang up; you will be asked for it as well.",
         "  Once both are entered correctly, a local caller will be validated and",
         "  returned to the BBS almost immediately. If you are a long distance caller,"});
  SendText(door, colour::White, colour::Black, "  Call-Sentinel ");
  SendLine(door, colour::Yellow, colour::Black,
           "will terminate the session and you may call back and enjoy");
  SendLine(door, colour::Yellow, colour::Black,
           "  your increased security level on your next call.");
  BlankLines(door, 1);

  SendLine(door, colour::LightMagenta, colour::Black,
           "   The largest concern that you will have is to make your modem answer when");
  SendText(door, colour::White, colour::Black, "  Call-Sentinel ");
  SendLine(door, colour::LightMagenta, colour::Black,
           "calls. Do NOT use the host mode for your terminal program.");
  Lines(door, colour::LightMagenta,
        {"  Host modes greet the caller with a welcome screen or a menu, something of a",
         "  nature that will disrupt the call-back verification process."});
  BlankLines(door, 1);

  SendText(door, colour::LightCyan, colour::Black, "   When you are disconnected, type ");
  SendText(door, colour::White, colour::Red, " ATA ");
  SendLine(door, colour::LightCyan, colour::Black, " but do NOT press enter. When your ");
  SendText(door, colour::LightCyan, colour::Black, "  terminal program prints ");
  SendText(door, colour::White, colour::Red, " RING ");
  SendLine(door, colour::LightCyan, colour::Black, " on the screen, press enter. If all goes");
  Lines(door, colour::LightCyan,
        {"  well, your modem will answer and show CONNECT with the speed of the call.",
         "  Your modem's echo may be turned off, in which case you will not see the",
         "  letters ATA as you type them. Don't worry about that; just make sure that",
         "  the ATA command has been entered."});
  BlankLines(door, 1);
  // A long 280-second limit, since this screen is the longest to read. PromptEnd::NewLine leaves
  // the prompt on screen.
  AskKey(door, colour::LightRed, "  <WAITING> Please press enter to continue.", "\r", 280,
         PromptEnd::NewLine);

  ClearScreen(door, colour::LightGrey, colour::Black);
  BlankLines(door, 1);
  door.InactivityLimit = 120;
  const std::optional<char> simulation = PromptKey(
      door, colour::LightRed, colour::Black,
      "  Would you like to see a simulation of the ATA command (Y,n):", "\rYyNn", PromptEnd::Erase);
  // A time-out here is left to the next prompt; a lost carrier ends the session before the
  // screen is cleared, since the modem would read the clearing as a command.
  if (!simulation && !CarrierPresent(door)) throw SessionStop{};
  ClearScreen(door, colour::LightGrey, colour::Black);
  // Only N skips the simulation; ENTER, Y, or a time-out with the carrier still up all run it.
  if (simulation && IsNo(*simulation)) {
    ClearScreen(door, colour::LightGrey, colour::Black);
    return;
  }
  RunSimulation(door);
}

CallBackPlan BriefingQuestionnaire(Door& door, const std::string& data_number,
                                   const std::string& voice_number,
                                   setting::DialControlUsage dial_control_usage) {
  CallBackPlan plan;
  const std::string& dial_number = plan.decision.dial_number;
  ClearScreen(door, colour::LightGrey, colour::Black);
  SendLine(door, colour::White, colour::Black,
           "  We're close to getting the show on the road. Just a few more questions.");
  // With one number given twice, no question is asked and the data number is used.
  char choice = '1';
  if (data_number != voice_number) {
    BlankLines(door, 1);
    SendLine(door, colour::LightCyan, colour::Black, "  1 - (Business or data) " + data_number);
    SendLine(door, colour::LightCyan, colour::Black, "  2 - (Voice or home)    " + voice_number);
    BlankLines(door, 1);
    choice = AskKey(door, colour::White, "  Which of these numbers shall I call? (1 or 2):", "12",
                    180, PromptEnd::NewLine);
  }
  // Only '2' picks the voice number; AskKey allows just 1 or 2, so every other path picks data.
  const std::string number = choice == '2' ? voice_number : data_number;
  BlankLines(door, 2);
  SendLine(door, colour::Yellow, colour::Black, "  So I'll be calling you at " + number + ".");
  SendLine(door, colour::Yellow, colour::Black,
           "  (Don't worry, we'll trim off the areacode in a second, if need be.)");
  BlankLines(door, 1);

  // The dial decision may trim the area code, so dial_number can differ from the number shown
  // above.
  plan.decision = MakeDialDecision(door, number, dial_control_usage);

  SendLine(door, colour::Blink + colour::Yellow, colour::Black,
           "  We'll be dialing " + dial_number + " to call you.");
  BlankLines(door, 1);
  Lines(door, colour::LightCyan,
        {"  Okay, that wraps it up. Remember, ATA will cause your modem to answer.",
         "  Also keep in mind that there is a chance that incoming calls will delay",
         "  the process for a few minutes. Do NOT call back for at least 4 minutes",
         "  as we will be trying to call you."});
  BlankLines(door, 1);
  // A limit of 0 keeps the one in force, for example the 180 seconds set when the number choice
  // was asked.
  AskKey(door, colour::White, "  <WAITING> Please press enter.", "\r", 0, PromptEnd::NewLine);

  ClearScreen(door, colour::LightGrey, colour::Black);
  BlankLines(door, 1);
  SendText(door, colour::LightMagenta, colour::Black, "  Your SESSION password is  ");
  // The session password is the clock time text taken at this moment, stored in the plan so the
  // call-back can ask for it.
  plan.session_password = ClockTimeText(door);
  SendLine(door, colour::White, colour::Red, plan.session_password);
  BlankLines(door, 1);
  SendLine(door, colour::Yellow, colour::Black,
           "  Write this down or, better yet, use your scroll-back buffer.");
  BlankLines(door, 2);
  SendLine(door, colour::Blink + colour::LightMagenta, colour::Black,
           "  This is your last chance to bail out.");
  const std::optional<char> last_chance = PromptKey(
      door, colour::White, colour::Black,
      "  Press ENTER to disconnect & verify, A to abort (CR, a):", "\rAa", PromptEnd::NewLine);
  // ENTER and a time-out both log the choice to disconnect; a time-out then ends the session
  // instead of returning the plan.
  if (!last_chance || (*last_chance != 'A' && *last_chance != 'a')) {
    LogLine(door, "  User opted to disconnect and begin verification at " + dial_number + ".");
    if (!last_chance) throw SessionStop{};
  } else {
    // An abort is logged, told to the caller, and ends the session before any call back.
    LogLine(door, "  User aborted just prior to call back.");
    ClearScreen(door, colour::LightGrey, colour::Black);
    SendLine(door, colour::Blink + colour::White, colour::Black,
             "  Program has been aborted. Returning to " + door.cfg.BbsName + ".");
    throw SessionStop{};
  }
  ClearScreen(door, colour::LightGrey, colour::Black);
  BlankLines(door, 1);
  // Returns at once after asking the caller to hang up; nothing here waits for the line to drop.
  SendText(door, colour::White, colour::Black, "  Please hang-up now.");
  return plan;
}

}  // namespace cs
