// The built door against hostile moments of its own machine: nobody watching its screen, and
// a kill in the middle of saving the caller's record.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/settings.h"
#include "door/bbsfiles/exit_info.h"
#include "tests/blackbox/board.h"

namespace cs::blackbox {
namespace {

// The board with its user base and PHONENUM.CTL in the folder.
Settings BoardWithUserFiles() {
  Settings s = BoardSettings();
  s[Setting::UsersBbsPath] = "users.bbs";
  s[Setting::PhoneNumCtlPath] = "phonenum.ctl";
  return s;
}

// Started headless, every report the sysop would have read on the local screen reaches
// standard error, where the BBS or the service manager keeps it.
TEST(Headless, LocalReportsGoToStandardError) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> lay_out;
    std::string com2;
    std::vector<std::string> reported;
  };
  const std::vector<Case> cases = {
      {"CS.CFG missing",
       [](const TempFolder&) {},
       "",
       {"cs: UNABLE TO LOCATE CS.CFG: This is a required file and is created by CSCFG.EXE\n",
        "cs: as CS.EXE. If problems persist, see your manual for support numbers.\n"}},
      {"drop file missing",
       [](const TempFolder& f) { f.Write("CS.CFG", CfgBytes(BoardWithUserFiles())); },
       "",
       {"cs: INVALID DROP FILE SPECIFIED: This program supports . .  .\n",
        "DORINFOx.DEF   from Remote Access ONLY\n"}},
      {"EXITINFO.BBS short",
       [](const TempFolder& f) {
         f.Write("CS.CFG", CfgBytes(BoardWithUserFiles()));
         f.Write("DORINFO1.DEF", DorinfoBytes());
         f.Write("EXITINFO.BBS", ExitInfoBytes().substr(0, 400));
       },
       "",
       {"cs: ERROR READING EXITINFO.BBS --- Terminal error. Going down.\n"}},
      {"COM port not opened",
       [](const TempFolder& f) {
         f.Write("CS.CFG", CfgBytes(BoardWithUserFiles()));
         f.Write("DORINFO1.DEF", DorinfoBytes());
         f.Write("EXITINFO.BBS", ExitInfoBytes());
       },
       "/nonexistent/ttyCS",
       {"cs: UNABLE TO OPEN COM2:"}},
  };
  // All at once: each spends its seconds showing the report.
  std::vector<std::unique_ptr<TempFolder>> folders;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (const Case& c : cases) {
    folders.push_back(std::make_unique<TempFolder>());
    c.lay_out(*folders.back());
    doors.push_back(std::make_unique<DoorProcess>(
        folders.back()->path(),
        std::map<std::string, std::string>{
            {"CS_COM2", c.com2.empty() ? "/nonexistent/tty" : c.com2}},
        0, 0));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(doors[i]->WaitExit(30), 0);
    for (const auto& text : cases[i].reported)
      EXPECT_NE(doors[i]->Output().find(text), std::string::npos) << text << "\n--- output:\n"
                                                                  << doors[i]->Output();
  }
}

std::size_t Temporaries(const TempFolder& folder) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().filename().string().rfind(".EXITINFO.BBS", 0) == 0) ++n;
  return n;
}

// One door on the lock-out road: the caller's voice number is listed in PHONENUM.CTL, so the
// record is written right after the caller's last ENTER, with no call-back before it.
struct LockOutRound {
  explicit LockOutRound(const TempFolder& bbs)
      : sim(work.path(),
            {"--answer-delay", "0.05", "--answer", "Do you want to continue? (Y/n)=>\\r",
             "--answer", "What is your areacode?=>\\r", "--answer",
             "<WAITING> Please press enter.=>\\r", "--answer",
             "Please press enter to continue.=>\\r"}),
        door(bbs.path(), {{"CS_COM2", sim.Url()}}, 0, 0) {}
  TempFolder work;
  ModemSimProcess sim;
  DoorProcess door;
};

void LayOutLockOut(const TempFolder& bbs, const std::string& record) {
  bbs.Write("CS.CFG", CfgBytes(BoardWithUserFiles()));
  bbs.Write("DORINFO1.DEF", DorinfoBytes());
  bbs.Write("EXITINFO.BBS", record);
  bbs.Write("PHONENUM.CTL", "555-4321\r\n");
  bbs.Write("USERS.BBS", UserRecord("JOHN CALLER", ""));
}

// The moment the log shows the caller's number matched: the record is written one answer
// later. False when it never came.
bool WaitForMatchLine(const TempFolder& bbs, DoorProcess& door, double limit) {
  const double start = Now();
  while (Now() - start < limit && door.Running()) {
    if (bbs.Read("cs.log").find("matches one in PHONENUM.CTL") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  return false;
}

// What happens in the BBS folder, as inotify tells it: a save of the record begins when the
// door opens the folder (to clear old temporaries and make its own) or creates a file in it,
// and ends when the new record is renamed into place.
class FolderWatch {
 public:
  explicit FolderWatch(const std::filesystem::path& dir)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CREATE | IN_MOVED_TO);
  }
  ~FolderWatch() { ::close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  void Forget() {
    alignas(inotify_event) char buf[4096];
    while (::read(fd_, buf, sizeof buf) > 0) {
    }
  }
  bool WaitForSaveStart(double seconds) {
    return WaitFor(
        [](const inotify_event& e) {
          return ((e.mask & IN_OPEN) && (e.mask & IN_ISDIR) && e.len == 0) || (e.mask & IN_CREATE);
        },
        seconds);
  }
  bool WaitForRecordInPlace(double seconds) {
    return WaitFor(
        [](const inotify_event& e) {
          return (e.mask & IN_MOVED_TO) && e.len > 0 && std::string(e.name) == "EXITINFO.BBS";
        },
        seconds);
  }

 private:
  bool WaitFor(const std::function<bool(const inotify_event&)>& match, double seconds) {
    const double until = Now() + seconds;
    alignas(inotify_event) char buf[4096];
    while (Now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 1) <= 0) continue;
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (match(*e)) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return false;
  }
  int fd_;
};

// kill -9 at random moments of the record write, many rounds: EXITINFO.BBS is always the old
// record or the new one, byte for byte, and a temporary left by a killed round is gone after
// the next run.
TEST(KillDuringRecordWrite, LeavesTheOldOrTheNewRecordAndNoTemporary) {
  const char* env = std::getenv("CS_KILL_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 16;
  const std::string old_record = ExitInfoBytes(1493);

  // One round to the end: the new record, and how long its save takes.
  TempFolder bbs;
  LayOutLockOut(bbs, old_record);
  FolderWatch watch(bbs.path());
  double save_takes = 0;
  std::string new_record;
  {
    LockOutRound round(bbs);
    ASSERT_TRUE(WaitForMatchLine(bbs, round.door, 60)) << bbs.Read("cs.log");
    watch.Forget();
    ASSERT_TRUE(watch.WaitForSaveStart(10));
    const double start = Now();
    ASSERT_TRUE(watch.WaitForRecordInPlace(10));
    save_takes = Now() - start;
    ASSERT_EQ(round.door.WaitExit(30), 0);
    new_record = bbs.Read("EXITINFO.BBS");
  }
  ASSERT_NE(new_record, old_record);
  ASSERT_EQ(new_record.size(), old_record.size());
  ASSERT_EQ(new_record[ExitInfoRecord::kSecurityLevel], 0);

  std::random_device seed_source;
  const unsigned seed = seed_source();
  std::mt19937 random(seed);
  // From the save's first step to somewhat past its last.
  std::uniform_real_distribution<double> delay(0, save_takes * 1.5 + 0.0002);
  int old_seen = 0, new_seen = 0, temporaries_seen = 0;
  for (int r = 0; r < rounds; ++r) {
    SCOPED_TRACE("round " + std::to_string(r) + ", seed " + std::to_string(seed));
    bbs.Write("EXITINFO.BBS", old_record);
    bbs.Write("cs.log", "");  // the match line to wait for is this round's
    LockOutRound round(bbs);
    ASSERT_TRUE(WaitForMatchLine(bbs, round.door, 60)) << bbs.Read("cs.log");
    watch.Forget();
    ASSERT_TRUE(watch.WaitForSaveStart(10));
    const double at = Now() + delay(random);

    while (Now() < at) {
    }
    ::kill(round.door.Pid(), SIGKILL);
    round.door.WaitExit(10);

    const std::string now = bbs.Read("EXITINFO.BBS");
    EXPECT_TRUE(now == old_record || now == new_record) << "a torn record";
    old_seen += now == old_record;
    new_seen += now == new_record;
    temporaries_seen += Temporaries(bbs) > 0;
    EXPECT_LE(Temporaries(bbs), 1u);  // each run clears what the round before it left
  }
  // The next run, left to finish, clears whatever the last kill left.
  {
    bbs.Write("EXITINFO.BBS", old_record);
    LockOutRound round(bbs);
    ASSERT_EQ(round.door.WaitExit(60), 0);
  }
  EXPECT_EQ(Temporaries(bbs), 0u);
  EXPECT_EQ(bbs.Read("EXITINFO.BBS"), new_record);
  std::printf(
      "kill -9 rounds: %d (a save takes %.2f ms), old record after %d, new %d, a "
      "temporary left by the kill %d, seed %u\n",
      rounds, save_takes * 1000, old_seen, new_seen, temporaries_seen, seed);
}

}  // namespace
}  // namespace cs::blackbox
