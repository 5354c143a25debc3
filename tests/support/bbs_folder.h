#pragma once

// The BBS's files as small fixtures: CS.CFG, DORINFO1.DEF, EXITINFO.BBS and USERS.BBS records.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "door/bbsfiles/exit_info.h"
#include "door/bbsfiles/user_base.h"
#include "tests/support/settings_bytes.h"
#include "tests/support/temp_folder.h"

namespace cs::testing {

namespace fs = std::filesystem;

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

// A length-prefixed text field of `width` characters (blank-filled) written into record bytes.
inline void PatchText(std::string& bytes, std::size_t offset, const std::string& text,
                      std::size_t width) {
  bytes[offset] = static_cast<char>(text.size());
  for (std::size_t i = 0; i < width; ++i) bytes[offset + 1 + i] = i < text.size() ? text[i] : ' ';
}

// One USERS.BBS record with a name and two phone numbers, zero bytes elsewhere. A length
// byte may be given larger than its text (-1: the text's own length).
inline std::string UserRecord(const std::string& name, const std::string& data,
                              const std::string& voice = "", int name_len = -1, int data_len = -1,
                              int voice_len = -1) {
  std::string r(UserRecordSize, '\0');
  auto put = [&](std::size_t at, const std::string& text, int len, std::size_t width) {
    r[at] = static_cast<char>(len < 0 ? static_cast<int>(text.size()) : len);
    r.replace(at + 1, std::min(text.size(), width), text.substr(0, width));
  };
  put(kUserName, name, name_len, kUserNameWidth);
  put(kUserDataPhone, data, data_len, kUserPhoneWidth);
  put(kUserVoicePhone, voice, voice_len, kUserPhoneWidth);
  return r;
}

}  // namespace cs::testing
