// Lays out a sample BBS folder for the demonstration: CS.CFG, DORINFO1.DEF, EXITINFO.BBS and
// USERS.BBS for a local caller at the console (a drop file with speed 0 and port COM0, as
// Remote Access writes it for a local log-on), or with --remote for a caller on COM1 at 2400.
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
    "usage: cs_make_sample FOLDER [--remote]\n"
    "Lays out a sample BBS folder (CS.CFG, DORINFO1.DEF, EXITINFO.BBS, USERS.BBS, a welcome\n"
    "file) for a local caller, or with --remote for a caller on COM1 at 2400 bps.\n";

int main(int argc, char** argv) {
  if (cs::AnswerStandardOptions(argc, argv, "cs_make_sample", kUsage)) return 0;
  const bool remote = argc == 3 && std::string(argv[2]) == "--remote";
  if (argc != 2 && !remote) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  cs::Settings s = cs::Settings::Defaults();
  s[cs::Setting::BbsName] = "The Sample Board";
  s[cs::Setting::SysopName] = "Sam Sysop";
  s[cs::Setting::DropFilePath] = "dorinfo1.def";
  s[cs::Setting::UsersBbsPath] = "users.bbs";
  s[cs::Setting::PhoneNumCtlPath] = "phonenum.ctl";
  s[cs::Setting::WelcomeFile] = "cswelcum";
  // A validated caller also gets flag A1 set and flag B5 cleared.
  s[cs::Setting::AlterFlags] = "1";
  s[cs::Setting::FlagChangeString] = "1125";
  std::string cfg;
  for (const auto& v : s.values) cfg += v + "\r\n";

  const std::string line = remote ? "COM1\r\n2400 BAUD,N,8,1" : "COM0\r\n0 BAUD,N,8,1";
  const std::string dorinfo = "The Sample Board\r\nSam\r\nSysop\r\n" + line +
                              "\r\n 0\r\nJOHN\r\nCALLER\r\nSpringfield, MO\r\n1\r\n10\r\n45\r\n";

  // The user base holds the caller's own record (the screening skips it) and one other user.
  auto user = [](const std::string& name, const std::string& data, const std::string& voice) {
    std::string rec(158, '\0');
    auto put = [&rec](std::size_t at, const std::string& text) {
      rec[at] = static_cast<char>(text.size());
      rec.replace(at + 1, text.size(), text);
    };
    put(0, name);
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

  if (!Write(dir / "CS.CFG", cfg) || !Write(dir / "DORINFO1.DEF", dorinfo) ||
      !Write(dir / "EXITINFO.BBS", rec.Bytes()) || !Write(dir / "USERS.BBS", users) ||
      !Write(dir / "CSWELCUM.ASC",
             "\r\n  Welcome to The Sample Board, where new callers are verified by a call back.\r\n"
             "\r\n  Press ENTER when you are ready.\r\n")) {
    std::fprintf(stderr, "cs_make_sample: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("Sample BBS folder laid out in %s\n", dir.c_str());
  return 0;
}
