/*
 * Runs the door's set-up check. RunSetUpCheck looks for CS.CFG in the given folder and hands its
 * bytes to CheckSettingsBytes; only when that accepts them does it derive the working settings and
 * run the file checks in a fixed order, each adding findings to one Report. What the drop file
 * check read decides which COM port is also opened with the drop file's speed and format, next to
 * the configured ports, all through the prober held in CheckInput. FormatReport then turns the
 * findings into the sysop's text, closing with a verdict counted from the Fail and Warn findings.
 */
#include "door/check/set_up_check.h"

#include <fcntl.h>

#include <algorithm>
#include <system_error>

#include "config/settings_file.h"
#include "door/base/working_settings.h"
#include "door/bbsfiles/drop_file.h"
#include "door/bbsfiles/exit_info.h"
#include "door/bbsfiles/user_base.h"
#include "door/modem/modem.h"
#include "platform/ascii_text.h"
#include "platform/files.h"
#include "platform/visible_text.h"

namespace cs::check {

namespace fs = std::filesystem;

namespace {

// At most this many bytes of the drop file are read and parsed; anything past them is not looked
// at.
constexpr std::size_t kDropFileReadLimit = 4096;

// "C:\RA\DORINFO1.DEF (/srv/bbs/ra/dorinfo1.def)", or just the path when both read the same.
std::string Shown(const std::string& as_written, const fs::path& resolved) {
  // Equal strings mean the path resolved to itself, so showing it twice would only repeat it.
  if (as_written == resolved.string()) return as_written;
  return as_written + " (" + resolved.string() + ")";
}

bool IsFile(const fs::path& p) {
  // The error_code overloads make a missing or unreachable path give false instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  // symlink_status makes a dangling symlink count as existing, because the link itself is there; a
  // later Readable test then reports it as unreadable rather than missing.
  return fs::exists(fs::symlink_status(p, ec));
}

bool Readable(const fs::path& p) { return IsFile(p) && MayRead(p); }

fs::path FolderOf(const fs::path& p) {
  // A bare name such as DORINFO1.DEF has no parent path, so its folder is taken to be the current
  // directory.
  return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

bool FolderWritable(const fs::path& p) { return CanCreateIn(FolderOf(p)); }

// A file the BBS writes for each caller: present now, or at least its folder is there.
// Returns false when the file is not there now (the finding is made).
bool LookForBbsFile(Report& r, const std::string& subject, const std::string& as_written,
                    const fs::path& path) {
  if (Exists(path)) return true;
  std::error_code ec;
  // A missing file in an existing folder is normal between calls, so it gets only a Note; a
  // missing folder means the path itself is wrong, a Fail. For a drive-letter path such as
  // C:\RA\DORINFO1.DEF the hint also names CS_DRIVE_C.
  if (fs::is_directory(FolderOf(path), ec))
    r.Add(Verdict::Note, subject,
          Shown(as_written, path) +
              " is not there now; the BBS writes it before it starts the "
              "door, so it cannot be looked at until then");
  else
    r.Add(Verdict::Fail, subject,
          Shown(as_written, path) + ": the folder " + FolderOf(path).string() +
              " does not exist (check the path in CS.CFG" +
              (as_written.size() > 1 && as_written[1] == ':'
                   ? " and CS_DRIVE_" + std::string(1, UpperAscii(as_written[0]))
                   : std::string()) +
              ")");
  // Either finding ends with false, so the caller makes no further findings about a file that is
  // not there.
  return false;
}

struct DropFileFacts {
  bool read = false;
  DropFileInfo info;
};

// facts.read is set only after every line parsed; every earlier exit returns default facts, which
// RunSetUpCheck treats as having no remote caller and no drop port.
DropFileFacts CheckDropFile(Report& r, const WorkingSettings& cfg, const fs::path& folder) {
  DropFileFacts facts;
  // Shown and resolved as typed: the door upper-cases it first, but resolves it without
  // regard to case, so both find the same file; a folder that is missing keeps its case here.
  const std::string& written = cfg.DropFilePath;
  const fs::path path = ResolvePath(written, folder);
  // The test ignores case: "c:\ra\dorinfo1.def" passes, while a name such as "DOOR.SYS" fails here
  // without the file being looked at.
  if (UpperCase(written).find("DORINFO") == std::string::npos) {
    r.Add(Verdict::Fail, "drop file",
          "\"" + cfg.DropFilePath +
              "\" does not name a DORINFOx.DEF; the door stops with its invalid-drop-file report");
    return facts;
  }
  if (!LookForBbsFile(r, "drop file", written, path)) return facts;
  // An unreadable file and a failed read both give nullopt, so they end in the same "cannot be
  // read" finding.
  const auto bytes = Readable(path) ? ReadFileStart(path, kDropFileReadLimit) : std::nullopt;
  if (!bytes) {
    r.Add(Verdict::Fail, "drop file", Shown(written, path) + " cannot be read");
    return facts;
  }
  const DropFileLines lines = ParseDropFileLines(*bytes);
  // A nonzero error_line is the number of the first missing line; zero means every line was there.
  if (lines.error_line != 0) {
    r.Add(Verdict::Fail, "drop file",
          Shown(written, path) + ": line " + std::to_string(lines.error_line) +
              " is missing; the door ends the session at once");
    return facts;
  }
  facts.read = true;
  facts.info = InterpretDropFile(lines.lines, 0);
  const DropFileInfo& d = facts.info;
  // A speed of 0 marks a local caller; RunSetUpCheck relies on the same test to leave the drop
  // file's port unprobed.
  if (d.BbsBaud == 0)
    r.Add(Verdict::Ok, "drop file",
          Shown(written, path) + " read: " + d.UserName + ", a local caller (no COM port used)");
  else
    r.Add(Verdict::Ok, "drop file",
          Shown(written, path) + " read: " + d.UserName + " on COM" + std::to_string(d.ComPort) +
              " at " + std::to_string(d.BbsBaud) + " bps, " + std::to_string(d.DataBits) +
              " data bits, parity " +
              (d.Parity == LineParity::Odd    ? "odd"
               : d.Parity == LineParity::Even ? "even"
                                              : "none"));
  return facts;
}

void CheckExitInfo(Report& r, const WorkingSettings& cfg, const fs::path& folder) {
  // Shown with its folder as typed; the door looks for it without regard to case.
  const std::size_t cut = cfg.DropFilePath.find_last_of("\\/:");
  // EXITINFO.BBS is looked for beside the drop file: "C:\RA\DORINFO1.DEF" is cut after its last
  // backslash, giving "C:\RA\EXITINFO.BBS"; "C:DORINFO1.DEF" keeps "C:"; a name with no separator
  // gives plain "EXITINFO.BBS".
  const std::string written =
      (cut == std::string::npos ? std::string() : cfg.DropFilePath.substr(0, cut + 1)) +
      "EXITINFO.BBS";
  const fs::path path = ResolvePath(written, folder);
  if (!LookForBbsFile(r, "EXITINFO.BBS", written, path)) {
    // Even a file that is not there yet must later be written by the door. The Exists test keeps a
    // missing folder, already a Fail from LookForBbsFile, from being reported twice.
    if (Exists(FolderOf(path)) && !FolderWritable(path))
      r.Add(Verdict::Fail, "EXITINFO.BBS",
            "the folder " + FolderOf(path).string() +
                " cannot be written; the door could not store the caller's new level");
    return;
  }
  std::error_code ec;
  if (!Readable(path)) {
    r.Add(Verdict::Fail, "EXITINFO.BBS", Shown(written, path) + " cannot be read");
    return;
  }
  const auto size = fs::file_size(path, ec);
  // A failed size query is shown as 0 bytes, so the text stays readable even when no size is
  // known.
  if (ec || size < ExitInfoRecord::kSize) {
    r.Add(Verdict::Fail, "EXITINFO.BBS",
          Shown(written, path) + " is " + std::to_string(ec ? 0 : size) +
              " bytes long; the door needs at least " + std::to_string(ExitInfoRecord::kSize));
    return;
  }
  if (size > kExitInfoReadLimit) {
    r.Add(Verdict::Fail, "EXITINFO.BBS",
          Shown(written, path) + " is " + std::to_string(size) +
              " bytes long, far more than any record; the door stops with a read error");
    return;
  }
  // The checks run read, size, write, then folder, so each finding stops at the first thing that
  // would make the door fail.
  if (!MayWrite(path)) {
    r.Add(Verdict::Fail, "EXITINFO.BBS",
          Shown(written, path) +
              " can be read but not written; the door could not store the caller's new level");
    return;
  }
  // The record is normally written under a temporary name in the same folder and renamed;
  // a folder that refuses new files gets it written over the old bytes instead.
  if (!FolderWritable(path)) {
    r.Add(Verdict::Note, "EXITINFO.BBS",
          Shown(written, path) + ": " + std::to_string(size) +
              " bytes, readable and writable; its folder cannot be written, so the record is "
              "written in place rather than replaced");
    return;
  }
  r.Add(Verdict::Ok, "EXITINFO.BBS",
        Shown(written, path) + ": " + std::to_string(size) + " bytes, readable and writable");
}

void CheckUserBase(Report& r, const WorkingSettings& cfg, const fs::path& folder) {
  const fs::path path = ResolvePath(cfg.UsersBbsPath, folder);
  const std::string shown = Shown(cfg.UsersBbsPath, path);
  if (!Exists(path)) {
    r.Add(Verdict::Fail, "USERS.BBS",
          shown + " does not exist; the door stops with \"UNABLE TO LOCATE USERS.BBS\"");
    return;
  }
  std::error_code ec;
  // The size is taken before readability is tested, but it is used only once both the read test
  // and the size query have succeeded.
  const auto size = fs::file_size(path, ec);
  if (!Readable(path) || ec) {
    r.Add(Verdict::Fail, "USERS.BBS",
          shown + " cannot be read; the door stops with \"ERROR READING USERS.BBS\"");
    return;
  }
  // An empty file divides evenly, so it passes here and is reported as 0 user records.
  if (size % UserRecordSize != 0) {
    r.Add(Verdict::Warn, "USERS.BBS",
          shown + " is " + std::to_string(size) + " bytes, not a whole number of " +
              std::to_string(UserRecordSize) + "-byte records (is it a Remote Access user base?)");
    return;
  }
  r.Add(Verdict::Ok, "USERS.BBS",
        shown + ": " + std::to_string(size / UserRecordSize) + " user records, readable");
}

void CheckPhoneNumCtl(Report& r, const WorkingSettings& cfg, const fs::path& folder) {
  // A path of blanks counts as unset, the same as an empty one.
  if (TrimBlanks(cfg.PhoneNumCtlPath).empty()) {
    r.Add(Verdict::Note, "PHONENUM.CTL", "no path set: no number is refused by it");
    return;
  }
  const fs::path path = ResolvePath(cfg.PhoneNumCtlPath, folder);
  const std::string shown = Shown(cfg.PhoneNumCtlPath, path);
  if (!Exists(path))
    r.Add(Verdict::Note, "PHONENUM.CTL", shown + " is not there: no number is refused by it");
  else if (!Readable(path))
    r.Add(Verdict::Warn, "PHONENUM.CTL",
          shown + " cannot be read: the door refuses no number by it");
  else
    r.Add(Verdict::Ok, "PHONENUM.CTL", shown + ": readable");
}

void CheckDialControl(Report& r, const WorkingSettings& cfg, const fs::path& folder) {
  // CSPHONE.CTL is always looked for in the door's folder, not at a configured path; the path is
  // found before the usage test but used only after it.
  const fs::path path = FindInFolder(folder, "CSPHONE.CTL");
  if (cfg.DialControlUsage == setting::DialControlUsage::None) {
    r.Add(Verdict::Note, "CSPHONE.CTL", "not used (DialControlUsage is 0)");
    return;
  }
  if (!Exists(path)) {
    // The missing file matters only under Absolute Control, where it leaves no number allowed
    // (Warn); in the other modes it is a Note.
    r.Add(
        cfg.DialControlUsage == setting::DialControlUsage::Absolute ? Verdict::Warn : Verdict::Note,
        "CSPHONE.CTL",
        path.string() + " is not there: " +
            (cfg.DialControlUsage == setting::DialControlUsage::Absolute
                 ? "under Absolute Control no call-back number will be allowed"
                 : "the caller's own answers decide every call"));
    return;
  }
  if (!Readable(path)) {
    r.Add(Verdict::Warn, "CSPHONE.CTL", path.string() + " cannot be read: it acts as empty");
    return;
  }
  r.Add(Verdict::Ok, "CSPHONE.CTL", path.string() + ": readable");
}

void CheckWelcomeFile(Report& r, const WorkingSettings& cfg, const fs::path& folder) {
  const WelcomeFileNames names = WelcomeFileNamesFor(cfg);
  const fs::path ans = ResolvePath(names.ans, folder);
  const fs::path asc = ResolvePath(names.asc, folder);
  // Both files are always tested. The .asc file alone decides Ok: both missing gives Warn, only
  // .ans gives Note, and .asc present gives Ok, naming the .ans as well when it is there.
  const bool has_ans = Readable(ans), has_asc = Readable(asc);
  if (!has_ans && !has_asc) {
    r.Add(Verdict::Warn, "welcome file",
          "neither " + Shown(names.ans, ans) + " nor " + Shown(names.asc, asc) +
              " can be read: callers see no welcome file");
  } else if (!has_asc) {
    r.Add(Verdict::Note, "welcome file",
          Shown(names.ans, ans) + " found, but no " + names.asc +
              ": callers without ANSI see no welcome file");
  } else {
    r.Add(Verdict::Ok, "welcome file",
          (has_ans ? Shown(names.ans, ans) + " and " : std::string()) + Shown(names.asc, asc) +
              " found");
  }
}

void CheckActivityLog(Report& r, const fs::path& folder) {
  const fs::path path = FindInFolder(folder, "cs.log");
  if (Exists(path)) {
    // Opening for appending changes nothing as long as nothing is written.
    const int fd = IsFile(path) ? ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
    // A path that is not a regular file also lands here, because fd was set to -1 without any
    // open.
    if (fd < 0) {
      r.Add(Verdict::Warn, "cs.log",
            path.string() + " cannot be appended to: sessions run without writing their log");
      return;
    }
    ::close(fd);
    r.Add(Verdict::Ok, "cs.log", path.string() + ": can be appended to");
    return;
  }
  // With no log yet, the first session has to create it, so the folder must accept new files.
  if (!FolderWritable(path)) {
    r.Add(Verdict::Warn, "cs.log",
          path.string() +
              " does not exist and the folder cannot be written: sessions run without their log");
    return;
  }
  r.Add(Verdict::Ok, "cs.log", path.string() + " will be created by the first session");
}

void CheckPort(Report& r, const CheckInput& in, const WorkingSettings& cfg, int number,
               const PortSettings& settings, bool drop_port) {
  const std::string subject = "COM" + std::to_string(number);
  // The initialisation is sent only with --modem; its text follows the speaker mode set in CS.CFG.
  const PortProbe p = in.probe(settings, in.modem ? ModemInit::Send : ModemInit::Skip,
                               ModemInitCommand(cfg.SpeakerMode));
  if (!p.opened) {
    r.Add(Verdict::Fail, subject,
          p.error + (drop_port ? "" : " (a door started for a caller on this port would stop)"));
    return;
  }
  std::string how = p.device.empty() ? "opens" : p.device + " opens";
  // A speed of 0 asks for none: for a port that only a CS_COMn names, or for a locked drop port.
  // For example, an unlocked drop port at 19200 reads "opens at 19200 bps as the drop file asks".
  if (settings.speed > 0)
    how += " at " + std::to_string(settings.speed) + " bps as the drop file asks";
  else if (drop_port)
    how += " with speed and format left as the BBS set them (locked port)";
  r.Add(Verdict::Ok, subject, how + (drop_port ? "" : " (no drop file names it now)"));
  if (!p.warning.empty()) r.Add(Verdict::Warn, subject, p.warning);
  // The carrier is reported only when the port can tell it; otherwise nothing is said of it.
  if (p.carrier_known)
    r.Add(Verdict::Note, subject,
          p.carrier ? "the carrier is on: a call is on line now"
                    : "the carrier is off: no call is on line now");
  if (!in.modem) return;
  // A port that opened yet got no initialisation had its carrier on, since ProbePort sends nothing
  // to a modem in data mode.
  if (!p.init_sent) {
    r.Add(Verdict::Note, subject, "the modem was not sent the initialisation: a call is on line");
    return;
  }
  if (p.answer_cut) {
    // Only the first 60 bytes are quoted, with CR and LF turned into blanks so the finding stays
    // on one line.
    std::string start = p.modem_answer.substr(0, 60);
    std::replace(start.begin(), start.end(), '\r', ' ');
    std::replace(start.begin(), start.end(), '\n', ' ');
    r.Add(Verdict::Fail, subject,
          "the modem did not stop answering the initialisation (cut after " +
              std::to_string(p.modem_answer.size()) + " bytes); it began: \"" + start + "\"");
    return;
  }
  std::string answer = p.modem_answer;
  std::replace(answer.begin(), answer.end(), '\r', ' ');
  std::replace(answer.begin(), answer.end(), '\n', ' ');
  answer = std::string(TrimBlanks(answer));
  // Any "OK" in the trimmed answer counts as acceptance; an answer without it, such as "ERROR", is
  // a Fail quoting the text, and an empty one is a Fail saying nothing came back.
  if (answer.find("OK") != std::string::npos)
    r.Add(Verdict::Ok, subject, "the modem answered the initialisation: \"" + answer + "\"");
  else
    r.Add(Verdict::Fail, subject,
          answer.empty() ? "the modem gave no answer to the initialisation"
                         : "the modem refused the initialisation: \"" + answer + "\"");
}

}  // namespace

// Warn and Note findings do not count against a session; only a Fail does.
bool Report::SessionCouldRun() const { return Count(Verdict::Fail) == 0; }

int Report::Count(Verdict v) const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [v](const Finding& f) { return f.verdict == v; }));
}

Report RunSetUpCheck(const CheckInput& in) {
  Report r;
  const fs::path cfg_path = FindInFolder(in.folder, "CS.CFG");
  Settings settings;
  // The file checks run only when CS.CFG exists, reads and passes CheckSettingsBytes; otherwise
  // the report holds only the CS.CFG findings.
  if (!Exists(cfg_path)) {
    r.Add(Verdict::Fail, "CS.CFG",
          cfg_path.string() + " does not exist; make it with cscfg in this folder");
  } else if (const auto bytes = Readable(cfg_path) ? ReadFileStart(cfg_path, kSettingsReadLimit + 1)
                                                   : std::nullopt;
             !bytes) {
    // Reached both when the file cannot be read and when reading fails. The read takes one byte
    // past kSettingsReadLimit, so the bytes handed on exceed that limit whenever the file does.
    r.Add(Verdict::Fail, "CS.CFG", cfg_path.string() + " cannot be read");
  } else if (CheckSettingsBytes(*bytes, r, settings)) {
    const WorkingSettings cfg = DeriveWorkingSettings(settings);
    // The order of these calls is the order of their findings in the report the sysop reads.
    CheckActivityLog(r, in.folder);
    const DropFileFacts drop = CheckDropFile(r, cfg, in.folder);
    CheckExitInfo(r, cfg, in.folder);
    CheckUserBase(r, cfg, in.folder);
    CheckPhoneNumCtl(r, cfg, in.folder);
    CheckDialControl(r, cfg, in.folder);
    CheckWelcomeFile(r, cfg, in.folder);

    // For example, configured ports {2, 1} with a remote caller on COM3 become {1, 2, 3}; a caller
    // on COM1 adds no second entry, because find skips a port already listed.
    std::vector<int> ports = in.configured_ports;
    const bool remote = drop.read && drop.info.BbsBaud != 0;
    if (remote && std::find(ports.begin(), ports.end(), drop.info.ComPort) == ports.end())
      ports.push_back(drop.info.ComPort);
    std::sort(ports.begin(), ports.end());
    for (int n : ports) {
      PortSettings ps;
      ps.port = n;
      ps.handshake = HandshakeFor(cfg);
      // Ports that only a CS_COMn names are opened without asking for a speed, leaving it as it
      // is.
      ps.speed = 0;
      const bool drop_port = remote && n == drop.info.ComPort;
      if (drop_port) {
        ps.data_bits = drop.info.DataBits;
        ps.parity = drop.info.Parity;
        // A locked port keeps the speed the BBS set, so only an unlocked one is opened at the drop
        // file's speed.
        ps.speed = cfg.LockedPort ? 0 : drop.info.BbsBaud;
      }
      CheckPort(r, in, cfg, n, ps, drop_port);
    }
    // Reached only when no CS_COMn is set and the drop file names no remote port, so no probe ran.
    if (ports.empty())
      r.Add(Verdict::Note, "COM ports",
            "no CS_COMn is set and no drop file names a port: no port was looked at");
  }
  return r;
}

std::string FormatReport(const Report& report, const fs::path& folder) {
  // Names, paths and the modem's answer come from outside: a control byte among them is shown,
  // never sent to the sysop's terminal (where it could clear the screen or retitle the window).
  std::string out = "Set-up check of " + VisibleControls(folder.string()) + "\n";
  for (const Finding& f : report.findings) {
    // Each mark is four characters wide, so the subjects line up in one column.
    const char* mark = f.verdict == Verdict::Ok     ? "ok  "
                       : f.verdict == Verdict::Note ? "note"
                       : f.verdict == Verdict::Warn ? "WARN"
                                                    : "FAIL";
    out += std::string(mark) + "  " + VisibleControls(f.subject) + ": " + VisibleControls(f.text) +
           "\n";
  }
  const int fails = report.Count(Verdict::Fail), warns = report.Count(Verdict::Warn);
  // Plural unless the count is exactly 1: 0 gives "0 warnings", 1 gives "1 warning".
  auto count = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  // The same test as SessionCouldRun: any Fail makes the verdict that a session would stop.
  if (fails == 0)
    out += "A session can run here (" + count(warns, "warning") + ").\n";
  else
    out += "A session would stop here: " + count(fails, "problem") + ", " +
           count(warns, "warning") + ".\n";
  return out;
}

}  // namespace cs::check
