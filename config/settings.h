#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cs {

// The 33 settings of CS.CFG, in line order (line number = index + 1).
// clang-format off
enum class Setting : int {
  SysopName, BbsName, SysopSecurity, DropFilePath, UsersBbsPath, DupeHandling,
  DialControlUsage, PhoneNumCtlPath, NewUserSecurity, AlterFlags, FlagChangeString,
  WelcomeFile, SnowChecking, AttemptFailures, CharacterPacing, SettlingTime, DialMethod,
  HangupMethod, SpeakerMode, LockedPort, LockedBaud, AreaCode, PbxDialing, PbxDelay, PbxCode,
  LongDistance, LdStartHour, LdEndHour, TollCalling, TollStartHour, TollEndHour,
  WeekendRelease, XonXoff,
};
// clang-format on

inline constexpr int kSettingCount = 33;
// Every read of a settings line takes at most this many bytes (43 characters + CR LF).
inline constexpr int SettingsReadWindow = 45;

struct SettingInfo {
  Setting id;
  std::string_view name;
  std::string_view default_value;
};

// The table of settings with the values the editor starts with when no CS.CFG exists.
const std::array<SettingInfo, kSettingCount>& SettingsTable();

// The settings as the texts CS.CFG holds; both programs keep them as texts.
struct Settings {
  std::array<std::string, kSettingCount> values;

  std::string& operator[](Setting s) { return values[static_cast<int>(s)]; }
  const std::string& operator[](Setting s) const { return values[static_cast<int>(s)]; }

  static Settings Defaults();
};

}  // namespace cs
