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

// The settings as the door works with them: texts as read, numbers converted once.
struct WorkingSettings {
  std::string SysopName, BbsName, DropFilePath, UsersBbsPath, PhoneNumCtlPath, FlagChangeString,
      WelcomeFile, AreaCode, PbxCode;
  std::int32_t SysopSecurity = 0, LockedBaud = 0;
  int DupeHandling = 0, DialControlUsage = 0, NewUserSecurity = 0, AlterFlags = 0, SnowChecking = 0,
      AttemptFailures = 0, CharacterPacing = 0, SettlingTime = 0, DialMethod = 0, HangupMethod = 0,
      SpeakerMode = 0, LockedPort = 0, PbxDialing = 0, PbxDelay = 0, LongDistance = 0,
      LdStartHour = 0, LdEndHour = 0, TollCalling = 0, TollStartHour = 0, TollEndHour = 0,
      WeekendRelease = 0, XonXoff = 0;
};

WorkingSettings DeriveWorkingSettings(const Settings& settings);

}  // namespace cs
