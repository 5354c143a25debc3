/*
 * Pairs every setting with its CS.CFG key name and its default text in one table, which
 * `Settings::Defaults` walks to build a fully filled set of settings (the bench tools save that
 * set as a fresh CS.CFG).
 */
#include "config/settings.h"

namespace cs {

// The table is a function-local static, so it is built once, on the first call, and every later
// call returns a reference to that same array.
const std::array<SettingInfo, kSettingCount>& SettingsTable() {
  using S = Setting;
  // Defaults are kept as text, exactly as the settings file would hold them: LdEndHour stays "06"
  // with its leading zero, and paths keep their backslashes.
  static const std::array<SettingInfo, kSettingCount> table{{
      {S::SysopName, "SysopName", "Your Name"},
      {S::BbsName, "BbsName", "The Name of the BBS"},
      {S::SysopSecurity, "SysopSecurity", "1000"},
      {S::DropFilePath, "DropFilePath", "c:\\ra\\dorinfo1.def"},
      {S::UsersBbsPath, "UsersBbsPath", "c:\\ra\\msgbase\\users.bbs"},
      {S::DupeHandling, "DupeHandling", "0"},
      {S::DialControlUsage, "DialControlUsage", "0"},
      {S::PhoneNumCtlPath, "PhoneNumCtlPath", "c:\\ra\\phonenum.ctl"},
      {S::NewUserSecurity, "NewUserSecurity", "20"},
      {S::AlterFlags, "AlterFlags", "0"},
      {S::FlagChangeString, "FlagChangeString", "00"},
      {S::WelcomeFile, "WelcomeFile", "c:\\cs\\cswelcum"},
      {S::SnowChecking, "SnowChecking", "0"},
      {S::AttemptFailures, "AttemptFailures", "3"},
      {S::CharacterPacing, "CharacterPacing", "0"},
      {S::SettlingTime, "SettlingTime", "5"},
      {S::DialMethod, "DialMethod", "2"},
      {S::HangupMethod, "HangupMethod", "0"},
      {S::SpeakerMode, "SpeakerMode", "1"},
      {S::LockedPort, "LockedPort", "0"},
      {S::LockedBaud, "LockedBaud", "19200"},
      {S::AreaCode, "AreaCode", "314"},
      {S::PbxDialing, "PbxDialing", "0"},
      {S::PbxDelay, "PbxDelay", "3"},
      {S::PbxCode, "PbxCode", "9-"},
      {S::LongDistance, "LongDistance", "1"},
      {S::LdStartHour, "LdStartHour", "23"},
      {S::LdEndHour, "LdEndHour", "06"},
      {S::TollCalling, "TollCalling", "1"},
      {S::TollStartHour, "TollStartHour", "23"},
      {S::TollEndHour, "TollEndHour", "06"},
      {S::WeekendRelease, "WeekendRelease", "1"},
      {S::XonXoff, "XonXoff", "0"},
  }};
  return table;
}

Settings Settings::Defaults() {
  Settings s;
  // Each default is stored under the entry's own `id`, not under its position in the table.
  for (const auto& info : SettingsTable()) s[info.id] = std::string(info.default_value);
  return s;
}

}  // namespace cs
