/*
 * Turns the raw Settings table into a WorkingSettings value: texts are copied as read, numbers are
 * converted once with TextToNumber, and the choice settings are mapped onto the setting enums with
 * a fallback for any unlisted number. HandshakeFor and WelcomeFileNamesFor read only that derived
 * value.
 */
#include "door/base/working_settings.h"

#include "platform/ascii_text.h"
#include "platform/serial_port.h"

namespace cs {

namespace setting {

DialControlUsage DialControlUsageOf(int n) {
  if (n == 0) return DialControlUsage::None;
  // Negative numbers also land on Partial, e.g. -1 gives Partial.
  return n < 2 ? DialControlUsage::Partial : DialControlUsage::Absolute;
}

HangupMethod HangupMethodOf(int n) {
  return n == 0 ? HangupMethod::DtrFirst : HangupMethod::EscapeOnly;
}

DialMethod DialMethodOf(int n) { return n == 2 ? DialMethod::Tone : DialMethod::Pulse; }

DupeHandling DupeHandlingOf(int n) {
  switch (n) {
    case 0:
      return DupeHandling::Proceed;
    case 1:
      return DupeHandling::AlternateValidation;
    case 2:
      return DupeHandling::OneUserPerNumber;
    default:
      return DupeHandling::Unlisted;
  }
}

}  // namespace setting

WorkingSettings DeriveWorkingSettings(const Settings& s) {
  using S = Setting;
  WorkingSettings w;
  w.SysopName = s[S::SysopName];
  w.BbsName = s[S::BbsName];
  w.DropFilePath = s[S::DropFilePath];
  w.UsersBbsPath = s[S::UsersBbsPath];
  w.PhoneNumCtlPath = s[S::PhoneNumCtlPath];
  w.FlagChangeString = s[S::FlagChangeString];
  w.WelcomeFile = s[S::WelcomeFile];
  w.AreaCode = s[S::AreaCode];
  w.PbxCode = s[S::PbxCode];
  w.SysopSecurity = TextToNumber(s[S::SysopSecurity], 32);
  w.LockedBaud = TextToNumber(s[S::LockedBaud], 32);
  // `n` converts a setting's text and `on` tests the result against zero, so any nonzero number
  // switches an option on, negative ones included: "-1" gives true.
  auto n = [&](S id) { return static_cast<int>(TextToNumber(s[id], 16)); };
  auto on = [&](S id) { return n(id) != 0; };
  // Choice settings go through the setting:: mappers rather than a cast, so a number outside the
  // enum's values still yields a defined member, e.g. DupeHandling 7 becomes Unlisted.
  w.DupeHandling = setting::DupeHandlingOf(n(S::DupeHandling));
  w.DialControlUsage = setting::DialControlUsageOf(n(S::DialControlUsage));
  w.NewUserSecurity = n(S::NewUserSecurity);
  w.AlterFlags = on(S::AlterFlags);
  w.SnowChecking = on(S::SnowChecking);
  w.AttemptFailures = n(S::AttemptFailures);
  w.CharacterPacing = n(S::CharacterPacing);
  w.SettlingTime = n(S::SettlingTime);
  w.DialMethod = setting::DialMethodOf(n(S::DialMethod));
  w.HangupMethod = setting::HangupMethodOf(n(S::HangupMethod));
  w.SpeakerMode = n(S::SpeakerMode);
  w.LockedPort = on(S::LockedPort);
  w.PbxDialing = on(S::PbxDialing);
  w.PbxDelay = n(S::PbxDelay);
  w.LongDistance = on(S::LongDistance);
  w.LdStartHour = n(S::LdStartHour);
  w.LdEndHour = n(S::LdEndHour);
  w.TollCalling = on(S::TollCalling);
  w.TollStartHour = n(S::TollStartHour);
  w.TollEndHour = n(S::TollEndHour);
  w.WeekendRelease = on(S::WeekendRelease);
  w.XonXoff = on(S::XonXoff);
  return w;
}

HandshakeKind HandshakeFor(const WorkingSettings& cfg) {
  return cfg.XonXoff ? HandshakeKind::CtsXonXoff : HandshakeKind::Cts;
}

WelcomeFileNames WelcomeFileNamesFor(const WorkingSettings& cfg) {
  // Blanks are trimmed before the extensions are added, so a padded value such as "WELCOME  "
  // gives "WELCOME.ANS" and "WELCOME.ASC".
  const std::string base(TrimBlanks(cfg.WelcomeFile));
  return {base + ".ANS", base + ".ASC"};
}

}  // namespace cs
