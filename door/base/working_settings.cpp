#include "door/base/working_settings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cs {

std::int32_t TextToNumber(std::string_view text, int bits) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Longest prefix that forms a number: sign, digits, decimal point, exponent.
  std::string num;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) num += text[i++];
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    num += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    num += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      num += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string exp = "e";
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    bool exp_digits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exp += text[j++];
      exp_digits = true;
    }
    if (exp_digits) num += exp;
  }
  double value = std::strtod(num.c_str(), nullptr);
  if (!std::isfinite(value)) value = value < 0 ? -1e300 : 1e300;
  const double lo = bits >= 32 ? std::numeric_limits<std::int32_t>::min() : -32768.0;
  const double hi = bits >= 32 ? std::numeric_limits<std::int32_t>::max() : 32767.0;
  value = std::nearbyint(value);
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return static_cast<std::int32_t>(value);
}

std::string NumberText(long long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

namespace setting {

DialControlUsage DialControlUsageOf(int n) {
  if (n == 0) return DialControlUsage::None;
  return n < 2 ? DialControlUsage::Partial : DialControlUsage::Absolute;
}

HangupMethod HangupMethodOf(int n) {
  return n == 0 ? HangupMethod::DtrFirst : HangupMethod::EscapeOnly;
}

DialMethod DialMethodOf(int n) { return n == 2 ? DialMethod::Tone : DialMethod::Pulse; }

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
  auto n = [&](S id) { return static_cast<int>(TextToNumber(s[id], 16)); };
  auto on = [&](S id) { return n(id) != 0; };
  w.DupeHandling = n(S::DupeHandling);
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

}  // namespace cs
