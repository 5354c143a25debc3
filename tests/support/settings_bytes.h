#pragma once

// CS.CFG as bytes, and the settings most tests start from (the door's and the editor's tests
// alike: nothing here needs the door).

#include <string>

#include "config/settings.h"

namespace cs::testing {

inline std::string CfgBytes(const Settings& s) {
  std::string out;
  for (const auto& v : s.values) out += v + "\r\n";
  return out;
}

// The settings most tests start from: the defaults, the board named, the drop file in the
// BBS folder.
inline Settings BoardSettings() {
  Settings s = Settings::Defaults();
  s[Setting::BbsName] = "The Test Board";
  s[Setting::DropFilePath] = "dorinfo1.def";
  return s;
}

}  // namespace cs::testing
