#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_faults.h"
#include "tests/support/temp_folder.h"

namespace cs {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Runs `action` as an unprivileged user (root may create files anywhere, which would hide a
// folder's refusal); true when it returned true.
bool AsUnprivileged(const std::function<bool()>& action) {
  if (::geteuid() != 0) return action();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(action() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

// Every way a file is opened meets a FIFO where the file should be: none may wait for a
// writer or reader at the other end.
TEST(Files, AFifoIsRefusedWithoutBlocking) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path&, const fs::path&)> use;  // fifo, a plain file
  };
  const std::vector<Case> cases = {
      {"read the start", [](auto& f, auto&) { return ReadFileStart(f, 100).has_value(); }},
      {"read whole", [](auto& f, auto&) { return ReadWholeFile(f).has_value(); }},
      {"append a log line", [](auto& f, auto&) { return AppendToExistingFile(f, "x\r\n"); }},
      {"replace", [](auto& f, auto&) { return ReplaceFile(f, "new"); }},
      {"copy from", [](auto& f, auto& plain) { return CopyFileWithTime(f, plain); }},
      {"copy to", [](auto& f, auto& plain) { return CopyFileWithTime(plain, f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path fifo = folder / "CS.CFG";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    folder.Write("plain", "plain bytes");
    auto done = std::async(std::launch::async, [&] { return c.use(fifo, folder / "plain"); });
    if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      ADD_FAILURE() << "blocked on the FIFO";
      // Release the blocked open from the other end, and a read after it by closing again,
      // until the call returns, so the test can go on.
      do {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
      continue;
    }
    EXPECT_FALSE(done.get());
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
  }
}

// Where the file lives in a sysop's layout: behind a symbolic link, under two hard links,
// owned by someone else. The file itself takes the new bytes; every name and its owner stay.
TEST(Files, ReplacingKeepsLinksOwnerAndMode) {
  struct Case {
    const char* name;
    std::function<fs::path(const TempFolder&)> lay_out;  // returns the path given to save
    std::vector<std::string> names_with_new_bytes;
  };
  const std::vector<Case> cases = {
      {"symbolic link to another folder",
       [](const TempFolder& f) {
         fs::create_directory(f / "shared");
         f.Write("shared/EXITINFO.BBS", "old record");
         fs::create_symlink(f / "shared" / "EXITINFO.BBS", f / "EXITINFO.BBS");
         return f / "EXITINFO.BBS";
       },
       {"shared/EXITINFO.BBS", "EXITINFO.BBS"}},
      {"relative link through a link",
       [](const TempFolder& f) {
         fs::create_directory(f / "shared");
         f.Write("shared/record", "old record");
         fs::create_symlink("shared/record", f / "middle");
         fs::create_symlink("middle", f / "EXITINFO.BBS");
         return f / "EXITINFO.BBS";
       },
       {"shared/record", "middle", "EXITINFO.BBS"}},
      {"hard link",
       [](const TempFolder& f) {
         f.Write("EXITINFO.BBS", "old record");
         fs::create_hard_link(f / "EXITINFO.BBS", f / "BACKUP.BBS");
         return f / "EXITINFO.BBS";
       },
       {"EXITINFO.BBS", "BACKUP.BBS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path given = c.lay_out(folder);
    const fs::path real = fs::canonical(given);
    const bool was_link = fs::is_symlink(given);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(real.c_str(), 1234, 5678), 0);
    }
    fs::permissions(real, fs::perms(0640));
    struct stat before {};
    ::stat(real.c_str(), &before);

    EXPECT_TRUE(ReplaceFile(given, "the new record"));
    for (const auto& name : c.names_with_new_bytes) EXPECT_EQ(folder.Read(name), "the new record");
    struct stat after {};
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(fs::is_symlink(given), was_link);
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
  }
}

// A folder the door may not create files in, holding a file it may write: the record is
// written in place, the same file (inode) keeps it, and nothing else appears.
TEST(Files, AFolderThatRefusesNewFilesGetsTheFileWrittenInPlace) {
  TempFolder folder;
  fs::create_directory(folder / "node");
  const fs::path file = folder / "node" / "EXITINFO.BBS";
  folder.Write("node/EXITINFO.BBS", std::string(600, 'o'));
  fs::permissions(folder.path(), fs::perms(0755));
  fs::permissions(folder / "node", fs::perms(0755));
  fs::permissions(file, fs::perms(0666));
  const ino_t inode = Inode(file);
  const std::string record = std::string(476, 'n') + std::string(124, 't');

  EXPECT_TRUE(AsUnprivileged([&] { return ReplaceFile(file, record); }));
  EXPECT_EQ(folder.Read("node/EXITINFO.BBS"), record);
  EXPECT_EQ(Inode(file), inode);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "node"), fs::directory_iterator()), 1);

  // A folder and a file that both refuse: a failure, and the old bytes stay.
  fs::permissions(file, fs::perms(0644));
  EXPECT_FALSE(AsUnprivileged([&] { return ReplaceFile(file, "x"); }));
  EXPECT_EQ(folder.Read("node/EXITINFO.BBS"), record);
}

// A disk that takes no more bytes (here a file-size limit, as a full disk would): a save that
// cannot write its new bytes leaves the old file whole, whether it replaces the file or has to
// write it in place (a hard-linked file).
TEST(Files, ADiskThatRefusesTheNewBytesLeavesTheOldFileWhole) {
  for (const bool hard_linked : {false, true}) {
    SCOPED_TRACE(hard_linked ? "written in place" : "replaced");
    TempFolder folder;
    const std::string old_bytes(100, 'o');
    folder.Write("CS.CFG", old_bytes);
    if (hard_linked) fs::create_hard_link(folder / "CS.CFG", folder / "LINK.CFG");
    const fs::path file = folder / "CS.CFG";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{200, 200};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::_exit(SaveWholeFile(file, std::string(300, 'n')).ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the save must fail";
    EXPECT_EQ(folder.Read("CS.CFG"), old_bytes);
  }
}

// The disk failing at a step of a replace: where the new bytes could not be written the old
// record stays and the save says why; where only the rename failed the record is written in
// place. Either way the same file keeps the record and no temporary is left.
TEST(Files, ADiskFaultAtAStepOfTheSaveLosesNoRecord) {
  struct Case {
    const char* name;
    SaveStep step;
    int error;
    bool ok;
    const char* record_after;
  };
  const std::vector<Case> cases = {
      {"no room for the new bytes", SaveStep::WriteTemporary, ENOSPC, false, "old record"},
      {"the new bytes fail", SaveStep::WriteTemporary, EIO, false, "old record"},
      {"the rename fails", SaveStep::Rename, EIO, true, "new record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("EXITINFO.BBS", "old record");
    const ino_t inode = Inode(folder / "EXITINFO.BBS");
    SetSaveFault([&c](SaveStep step, const fs::path&) { return step == c.step ? c.error : 0; });
    const FileSaveResult result = SaveWholeFile(folder / "EXITINFO.BBS", "new record");
    SetSaveFault(nullptr);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.in_place, c.ok);
    EXPECT_EQ(result.error, c.ok ? "" : std::system_category().message(c.error));
    EXPECT_EQ(folder.Read("EXITINFO.BBS"), c.record_after);
    EXPECT_EQ(Inode(folder / "EXITINFO.BBS"), inode);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  }
}

// A run killed in the middle of a save leaves a temporary named after its process; the next
// save removes it, while the temporary of a program still running stays.
TEST(Files, TemporariesOfKilledRunsAreRemoved) {
  TempFolder folder;
  folder.Write("EXITINFO.BBS", "old");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = ".EXITINFO.BBS.cs-" + std::to_string(gone);
  const std::string running = ".EXITINFO.BBS.cs-" + std::to_string(::getppid());
  folder.Write(stale, "half a record");
  folder.Write(running, "being written");
  folder.Write(".OTHER.BBS.cs-" + std::to_string(gone), "not ours to judge");

  EXPECT_TRUE(ReplaceFile(folder / "EXITINFO.BBS", "new"));
  EXPECT_EQ(folder.Read("EXITINFO.BBS"), "new");
  EXPECT_FALSE(folder.Exists(stale));
  EXPECT_TRUE(folder.Exists(running));
  EXPECT_TRUE(folder.Exists(".OTHER.BBS.cs-" + std::to_string(gone)));
}

// A hang-up or termination that arrives while the temporary has its name waits for the rename:
// the program ends with the new record in place and no temporary beside it.
TEST(Files, ATerminationInTheRenameWindowWaitsForTheRename) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    TempFolder folder;
    folder.Write("EXITINFO.BBS", "old record");
    static int signal_to_send;
    signal_to_send = sig;
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetReplaceWindowHookForTests([] { ::kill(::getpid(), signal_to_send); });
      ReplaceFile(folder / "EXITINFO.BBS", "new record");
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_EQ(folder.Read("EXITINFO.BBS"), "new record");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace cs
