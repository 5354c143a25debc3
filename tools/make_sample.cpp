// Lays out a sample BBS folder for the demonstration: CS.CFG, DORINFO1.DEF, EXITINFO.BBS and
// USERS.BBS for a local caller at the console (a drop file with speed 0 and port COM0, as
// Remote Access writes it for a local log-on), or with --remote for a caller on COM1 at 2400.
// With --board it lays out a whole board instead, where the paths CS.CFG has by default lead
// when drive C: is the folder: the door's folder CS/ and the BBS's folder RA/ (the drop file
// and EXITINFO.BBS in RA/, the user base in RA/MSGBASE/), for the caller on COM1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "platform/command_line.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

constexpr const char* kUsage =
    "usage: cs-make-sample FOLDER [--remote | --board]\n"
    "Lays out a sample BBS folder (CS.CFG, DORINFO1.DEF, EXITINFO.BBS, USERS.BBS, a welcome\n"
    "file) for a local caller, or with --remote for a caller on COM1 at 2400 bps. With --board\n"
    "it lays out a whole board for that caller where CS.CFG's default paths lead when drive\n"
    "C: is FOLDER: the door's folder FOLDER/CS and the BBS's folder FOLDER/RA.\n";

int main(int argc, char** argv) {
  const std::string name = cs::ProgramName(argv[0], "cs-make-sample");
  if (cs::AnswerStandardOptions(argc, argv, name.c_str(), kUsage)) return 0;
  const std::string mode = argc == 3 ? argv[2] : "";
  const bool board = mode == "--board";
  const bool remote = board || mode == "--remote";
  if (argc != 2 && !remote) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // The door's folder and the BBS's: one folder, or CS/ and RA/ as the defaults expect.
  const std::filesystem::path door_dir = board ? dir / "CS" : dir;
  const std::filesystem::path bbs_dir = board ? dir / "RA" : dir;
  const std::filesystem::path users_dir = board ? bbs_dir / "MSGBASE" : dir;
  std::error_code made;
  for (const auto& d : {door_dir, bbs_dir, users_dir}) std::filesystem::create_directories(d, made);

  cs::Settings s = cs::Settings::Defaults();
  s[cs::Setting::BbsName] = "The Sample Board";
  s[cs::Setting::SysopName] = "Sam Sysop";
  if (!board) {
    s[cs::Setting::DropFilePath] = "dorinfo1.def";
    s[cs::Setting::UsersBbsPath] = "users.bbs";
    s[cs::Setting::PhoneNumCtlPath] = "phonenum.ctl";
    s[cs::Setting::WelcomeFile] = "cswelcum";
  }
  // A validated caller also gets flag A1 set and flag B5 cleared.
  s[cs::Setting::AlterFlags] = "1";
  s[cs::Setting::FlagChangeString] = "1125";
  std::string cfg;
  for (const auto& v : s.values) cfg += v + "\r\n";

  const std::string line = remote ? "COM1\r\n2400 BAUD,N,8,1" : "COM0\r\n0 BAUD,N,8,1";
  const std::string dorinfo = "The Sample Board\r\nSam\r\nSysop\r\n" + line +
                              "\r\n 0\r\nJOHN\r\nCALLER\r\nSpringfield, MO\r\n1\r\n10\r\n45\r\n";

  // The user base holds the caller's own record (the screening skips it) and one other user.
  auto user = [](const std::string& user_name, const std::string& data, const std::string& voice) {
    std::string rec(158, '\0');
    auto put = [&rec](std::size_t at, const std::string& text) {
      rec[at] = static_cast<char>(text.size());
      rec.replace(at + 1, text.size(), text);
    };
    put(0, user_name);
    put(78, data);
    put(91, voice);
    return rec;
  };
  const std::string users =
      user("JOHN CALLER", "555-1234", "555-4321") + user("MARY OTHER", "816-555-7777", "");

  // Remote Access 2 writes a 1493-byte EXITINFO.BBS; the door keeps all of it.
  cs::ExitInfoRecord rec;
  rec.SetBytes(std::string(1493, '\0'));
  rec.SetDataPhone("555-1234");
  rec.SetVoicePhone("555-4321");
  rec.SetSecurityLevel(10);
  rec.SetFlags(2, 0x10);
  rec.Image()[cs::ExitInfoRecord::kScreenLength] = 24;
  const std::string pw = "SECRET";
  rec.Image()[cs::ExitInfoRecord::kLogonPassword] = static_cast<std::uint8_t>(pw.size());
  for (std::size_t i = 0; i < pw.size(); ++i)
    rec.Image()[cs::ExitInfoRecord::kLogonPassword + 1 + i] = static_cast<std::uint8_t>(pw[i]);

  if (!Write(door_dir / "CS.CFG", cfg) || !Write(bbs_dir / "DORINFO1.DEF", dorinfo) ||
      !Write(bbs_dir / "EXITINFO.BBS", rec.Bytes()) || !Write(users_dir / "USERS.BBS", users) ||
      !Write(door_dir / "CSWELCUM.ASC",
             "\r\n  Welcome to The Sample Board, where new callers are verified by a call back.\r\n"
             "\r\n  Press ENTER when you are ready.\r\n")) {
    std::fprintf(stderr, "%s: cannot write into %s\n", name.c_str(), dir.c_str());
    return 1;
  }
  std::printf("Sample BBS folder laid out in %s\n", dir.c_str());
  return 0;
}
