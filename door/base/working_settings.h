#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/number_text.h"
#include "config/settings.h"
#include "platform/serial_port.h"

namespace cs {

// The settings whose numbers stand for a choice, as the door names them.
namespace setting {
// Whether CSPHONE.CTL decides how the call-back dials: never, first with the caller's answer as
// the fallback, or alone (numbers it does not know are not called).
enum class DialControlUsage { None = 0, Partial = 1, Absolute = 2 };
// How the connection is broken: DTR first, then the escape sequence and ATH0; or only these.
enum class HangupMethod { DtrFirst = 0, EscapeOnly = 1 };
// Tone (ATDT) or pulse (ATDP) dialing.
enum class DialMethod { Pulse = 0, Tone = 2 };
// What becomes of a caller whose phone number another user has: the briefing goes on, or he is
// shown a policy and sent back to the BBS unverified. Any other number sends him back with no
// policy shown.
enum class DupeHandling { Proceed = 0, AlternateValidation = 1, OneUserPerNumber = 2, Unlisted };

// The numbers as written in CS.CFG: DialControlUsage 0 is none, 1 (and anything below 0, which
// the door consults CSPHONE.CTL for and yet asks the caller) Partial, 2 and above Absolute;
// HangupMethod 0 DTR first, anything else the escape only; DialMethod 2 tone, anything else
// pulse; DupeHandling 0, 1 and 2 as named, anything else Unlisted.
DialControlUsage DialControlUsageOf(int n);
HangupMethod HangupMethodOf(int n);
DialMethod DialMethodOf(int n);
DupeHandling DupeHandlingOf(int n);
}  // namespace setting

// The settings as the door works with them: texts as read, numbers converted once.
struct WorkingSettings {
  std::string SysopName, BbsName, DropFilePath, UsersBbsPath, PhoneNumCtlPath, FlagChangeString,
      WelcomeFile, AreaCode, PbxCode;
  std::int32_t SysopSecurity = 0, LockedBaud = 0;
  setting::DialControlUsage DialControlUsage = setting::DialControlUsage::None;
  setting::DialMethod DialMethod = setting::DialMethod::Pulse;
  setting::HangupMethod HangupMethod = setting::HangupMethod::DtrFirst;
  setting::DupeHandling DupeHandling = setting::DupeHandling::Proceed;
  int NewUserSecurity = 0, AttemptFailures = 0, CharacterPacing = 0, SettlingTime = 0,
      SpeakerMode = 0, PbxDelay = 0, LdStartHour = 0, LdEndHour = 0, TollStartHour = 0,
      TollEndHour = 0;
  // The on/off settings: any number but 0 is on.
  bool AlterFlags = false, SnowChecking = false, LockedPort = false, PbxDialing = false,
       LongDistance = false, TollCalling = false, WeekendRelease = false, XonXoff = false;
};

WorkingSettings DeriveWorkingSettings(const Settings& settings);

// The port's flow control the settings ask for: CTS, with XON/XOFF as well when XonXoff is on.
HandshakeKind HandshakeFor(const WorkingSettings& cfg);

// The welcome file's two forms: WelcomeFile's name (blanks trimmed) with ".ANS", shown to
// callers with ANSI, and with ".ASC", shown to the others and to ANSI callers when there is no
// ".ANS".
struct WelcomeFileNames {
  std::string ans, asc;
};
WelcomeFileNames WelcomeFileNamesFor(const WorkingSettings& cfg);

}  // namespace cs
