#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace cs {

// The number at the start of a text: leading blanks skipped, reading stops at the first
// character that cannot continue a number, 0 when there is none, rounded to the nearest
// integer (halves to even). The result is held to the range of a signed integer of `bits`
// bits (16 or 32): a value written outside it by hand becomes the nearest value that fits.
std::int32_t TextToNumber(std::string_view text, int bits = 16);

// A number as the door writes it into texts: a leading blank for zero and above, a minus
// sign otherwise (" 2400", "-3").
std::string NumberText(long long n);

// The settings whose numbers stand for a choice, as the door names them.
namespace setting {
// Whether CSPHONE.CTL decides how the call-back dials: never, first with the caller's answer as
// the fallback, or alone (numbers it does not know are not called).
enum class DialControlUsage { None = 0, Partial = 1, Absolute = 2 };
// How the connection is broken: DTR first, then the escape sequence and ATH0; or only these.
enum class HangupMethod { DtrFirst = 0, EscapeOnly = 1 };
// Tone (ATDT) or pulse (ATDP) dialing.
enum class DialMethod { Pulse = 0, Tone = 2 };

// The numbers as written in CS.CFG: DialControlUsage 0 is none, 1 (and anything below 0, which
// the door consults CSPHONE.CTL for and yet asks the caller) Partial, 2 and above Absolute;
// HangupMethod 0 DTR first, anything else the escape only; DialMethod 2 tone, anything else
// pulse.
DialControlUsage DialControlUsageOf(int n);
HangupMethod HangupMethodOf(int n);
DialMethod DialMethodOf(int n);
}  // namespace setting

// The settings as the door works with them: texts as read, numbers converted once.
struct WorkingSettings {
  std::string SysopName, BbsName, DropFilePath, UsersBbsPath, PhoneNumCtlPath, FlagChangeString,
      WelcomeFile, AreaCode, PbxCode;
  std::int32_t SysopSecurity = 0, LockedBaud = 0;
  setting::DialControlUsage DialControlUsage = setting::DialControlUsage::None;
  setting::DialMethod DialMethod = setting::DialMethod::Pulse;
  setting::HangupMethod HangupMethod = setting::HangupMethod::DtrFirst;
  int DupeHandling = 0, NewUserSecurity = 0, AttemptFailures = 0, CharacterPacing = 0,
      SettlingTime = 0, SpeakerMode = 0, PbxDelay = 0, LdStartHour = 0, LdEndHour = 0,
      TollStartHour = 0, TollEndHour = 0;
  // The on/off settings: any number but 0 is on.
  bool AlterFlags = false, SnowChecking = false, LockedPort = false, PbxDialing = false,
       LongDistance = false, TollCalling = false, WeekendRelease = false, XonXoff = false;
};

WorkingSettings DeriveWorkingSettings(const Settings& settings);

}  // namespace cs
