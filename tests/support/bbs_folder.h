#pragma once

// A temporary BBS folder for tests: CS.CFG, DORINFO1.DEF and EXITINFO.BBS written from small
// fixtures, and a door on the simulated machine that runs in it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/settings.h"
#include "door/base/door.h"
#include "door/bbsfiles/exit_info.h"
#include "platform/sim/sim_machine.h"
#include "tests/support/temp_folder.h"

namespace cs::testing {

namespace fs = std::filesystem;

inline std::string CfgBytes(const Settings& s) {
  std::string out;
  for (const auto& v : s.values) out += v + "\r\n";
  return out;
}

// Twelve lines of a drop file for a remote caller; `line5` and the caller's level vary.
inline std::string DorinfoBytes(const std::string& line5 = "2400 BAUD,N,8,1",
                                const std::string& security = "10",
                                const std::string& minutes = "45") {
  return "The Test Board\r\nSam\r\nSysop\r\nCOM2\r\n" + line5 +
         "\r\n 0\r\nJOHN\r\nCALLER\r\nSpringfield, MO\r\n1\r\n" + security + "\r\n" + minutes +
         "\r\n";
}

// An EXITINFO.BBS of `size` bytes (every byte numbered, so any moved or lost byte shows),
// carrying the caller's phone numbers and a screen length of 24.
inline std::string ExitInfoBytes(std::size_t size = ExitInfoRecord::kSize) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  ExitInfoRecord rec;
  rec.SetBytes(bytes);
  rec.SetDataPhone("314-555-1234");
  rec.SetVoicePhone("555-4321");
  rec.Image()[ExitInfoRecord::kScreenLength] = 24;
  rec.Image()[ExitInfoRecord::kScreenLength + 1] = 0;
  return rec.Bytes();
}

// The settings most tests start from: the defaults, the board named, the drop file in the
// BBS folder.
inline Settings BoardSettings() {
  Settings s = Settings::Defaults();
  s[Setting::BbsName] = "The Test Board";
  s[Setting::DropFilePath] = "dorinfo1.def";
  return s;
}

// A length-prefixed text field of `width` characters (blank-filled) written into record bytes.
inline void PatchText(std::string& bytes, std::size_t offset, const std::string& text,
                      std::size_t width) {
  bytes[offset] = static_cast<char>(text.size());
  for (std::size_t i = 0; i < width; ++i) bytes[offset + 1 + i] = i < text.size() ? text[i] : ' ';
}

// One 158-byte USERS.BBS record with a name and two phone numbers.
inline std::string UserRecord(const std::string& name, const std::string& data,
                              const std::string& voice) {
  std::string rec(158, '\0');
  PatchText(rec, 0, name, 35);
  PatchText(rec, 78, data, 12);
  PatchText(rec, 91, voice, 12);
  return rec;
}

// The simulated machine and a door working in a temporary BBS folder.
struct DoorRig {
  explicit DoorRig(Date date = {1990, 12, 10}, double time_of_day = 12 * 3600.0)
      : sim(date, time_of_day), door(sim.machine, folder.path()) {}

  // Lays out CS.CFG (defaults, with the drop file in the folder), DORINFO1.DEF, EXITINFO.BBS.
  void LayOut(Settings s = BoardSettings(), const std::string& dorinfo = DorinfoBytes()) {
    folder.Write("CS.CFG", CfgBytes(s));
    folder.Write("DORINFO1.DEF", dorinfo);
    folder.Write("EXITINFO.BBS", ExitInfoBytes());
  }

  TempFolder folder;
  sim::SimMachine sim;
  Door door;
};

}  // namespace cs::testing
