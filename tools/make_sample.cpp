// Lays out a sample BBS folder for the demonstration: CS.CFG, DORINFO1.DEF and EXITINFO.BBS
// for a local caller at the console (a drop file with speed 0 and port COM0, as Remote Access
// writes it for a local log-on).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cs_make_sample FOLDER\n");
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
  std::string cfg;
  for (const auto& v : s.values) cfg += v + "\r\n";

  const std::string dorinfo =
      "The Sample Board\r\nSam\r\nSysop\r\nCOM0\r\n0 BAUD,N,8,1\r\n 0\r\nJOHN\r\nCALLER\r\n"
      "Springfield, MO\r\n1\r\n10\r\n45\r\n";

  // Remote Access 2 writes a 1493-byte EXITINFO.BBS; the door keeps all of it.
  cs::ExitInfoRecord rec;
  rec.SetBytes(std::string(1493, '\0'));
  rec.SetDataPhone("555-1234");
  rec.SetVoicePhone("555-4321");
  rec.SetSecurityLevel(10);
  rec.Image()[cs::ExitInfoRecord::kScreenLength] = 24;
  const std::string pw = "SECRET";
  rec.Image()[cs::ExitInfoRecord::kLogonPassword] = static_cast<std::uint8_t>(pw.size());
  for (std::size_t i = 0; i < pw.size(); ++i)
    rec.Image()[cs::ExitInfoRecord::kLogonPassword + 1 + i] = static_cast<std::uint8_t>(pw[i]);

  if (!Write(dir / "CS.CFG", cfg) || !Write(dir / "DORINFO1.DEF", dorinfo) ||
      !Write(dir / "EXITINFO.BBS", rec.Bytes())) {
    std::fprintf(stderr, "cs_make_sample: cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("Sample BBS folder laid out in %s\n", dir.c_str());
  return 0;
}
