#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "platform/ascii_text.h"
#include "platform/file_faults.h"

namespace cs {

namespace fs = std::filesystem;

fs::path FindInFolder(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  fs::path exact = dir / std::string(name);
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name)) return dir / entry;
  }
  return exact;
}

fs::path ResolvePath(std::string_view text, const fs::path& base) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\\', '/');
  fs::path root;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    const char drive = UpperAscii(s[0]);
    const std::string var = std::string("CS_DRIVE_") + drive;
    const char* mapped = std::getenv(var.c_str());
    root = mapped ? fs::path(mapped) : base;
    s.erase(0, 2);
    while (!s.empty() && s.front() == '/') s.erase(0, 1);
  } else if (!s.empty() && s.front() == '/') {
    root = "/";
    s.erase(0, 1);
  } else {
    root = base;
  }
  fs::path out = root;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t slash = s.find('/', start);
    if (slash == std::string::npos) slash = s.size();
    const std::string part = s.substr(start, slash - start);
    if (!part.empty() && part != ".") {
      if (part == "..")
        out = out / "..";
      else
        out = FindInFolder(out, part);
    }
    start = slash + 1;
  }
  return out;
}

int OpenRegularFile(const fs::path& path, int flags) {
  // Looked at before opening, so a device is never opened at all; O_NONBLOCK keeps a FIFO
  // swapped in meanwhile from blocking the open, and fstat then refuses it.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFileForReading(const fs::path& path) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return file;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  return ReadFileStart(path, std::numeric_limits<std::size_t>::max());
}

std::optional<std::string> ReadFileStart(const fs::path& path, std::size_t max_bytes) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string data;
  bool ok = true;
  char buf[65536];
  while (data.size() < max_bytes) {
    const std::size_t want = std::min(sizeof buf, max_bytes - data.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return data;
}

namespace {

// The folder `path` names a file in ("." for a bare name).
fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The name of our temporary for `path` while process `pid` saves it.
std::string TemporaryPrefix(const fs::path& path) {
  return "." + path.filename().string() + ".cs-";
}

std::string ErrorText(int error) { return std::system_category().message(error); }

// Follows symbolic links to the file they finally name (which need not exist yet).
bool FollowLinks(fs::path& path, std::string& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = ErrorText(ELOOP);
  return false;
}

// What a save writes: bytes in memory, or the contents of an open file, read in bounded chunks
// so that a file of any size costs no more memory than one chunk.
struct Content {
  std::string_view bytes;
  int fd = -1;  // when >= 0 the bytes come from this file
  off_t Size() const {
    struct stat st {};
    if (fd < 0) return static_cast<off_t>(bytes.size());
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
  }
};

constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

bool WriteAt(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

// Writes the content from the start of `out`; `written` is how many bytes it took. False with
// errno set when a read or a write failed.
bool WriteContent(int out, const Content& content, off_t& written) {
  written = 0;
  if (content.fd < 0) {
    if (!WriteAt(out, content.bytes, 0)) return false;
    written = static_cast<off_t>(content.bytes.size());
    return true;
  }
  char chunk[kCopyChunk];  // no allocation: a copy cannot fail for want of memory
  for (;;) {
    const ssize_t n = ::pread(content.fd, chunk, sizeof chunk, written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAt(out, std::string_view(chunk, static_cast<std::size_t>(n)), written)) return false;
    written += n;
  }
}

// Writes the content over the old file's start, cuts it to its length and flushes it.
FileSaveResult WriteInPlace(const fs::path& path, const Content& content) {
  FileSaveResult result;
  result.in_place = true;
  const int fd = OpenRegularFile(path, O_WRONLY);
  if (fd < 0) {
    result.error = ErrorText(errno);
    return result;
  }
  // A longer record needs room the disk may not have: reserve it before the first old byte is
  // overwritten, so a full disk leaves the old file as it was rather than half of the new one.
  const off_t size = content.Size();
  struct stat now {};
  int refused = ::fstat(fd, &now) != 0 ? errno : 0;
  if (refused == 0 && size > now.st_size) {
    refused = ::posix_fallocate(fd, 0, size);
    if (refused != 0) (void)::ftruncate(fd, now.st_size);  // the old length, should it have grown
  }
  if (refused != 0) {
    result.error = ErrorText(refused);
    ::close(fd);
    return result;
  }
  off_t written = 0;
  if (!WriteContent(fd, content, written) || ::ftruncate(fd, written) != 0 || ::fsync(fd) != 0)
    result.error = ErrorText(errno);
  else
    result.ok = true;
  ::close(fd);
  return result;
}

// A temporary in `dir` for the save: unnamed where the file system allows it (a run killed
// while writing leaves nothing), else named after the file and this process. `named` is set
// to the name when one was given at creation.
int CreateTemporary(const fs::path& dir, const fs::path& named_path, bool& named) {
  named = false;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  ::unlink(named_path.c_str());  // ours: a process with this number is gone or is us
  fd = ::open(named_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) named = true;
  return fd;
}

// Gives an unnamed temporary its name (just before it is renamed over the file).
bool NameTemporary(int fd, const fs::path& named_path) {
  ::unlink(named_path.c_str());
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, named_path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  return ::linkat(fd, "", AT_FDCWD, named_path.c_str(), AT_EMPTY_PATH) == 0;
}

void SyncFolder(const fs::path& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

void RemoveStaleTemporaries(const fs::path& path) {
  const fs::path dir = FolderOf(path);
  const std::string prefix = TemporaryPrefix(path);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid == ::getpid() || pid <= 0) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // that program still runs
    ::unlink(it->path().c_str());
  }
}

namespace {

void (*replace_window_hook)() = nullptr;

// How a save treats what stands at its path.
enum class LinkHandling {
  WriteThrough,  // a symbolic link's file is replaced; hard links keep sharing the bytes
  ReplaceLink,   // the program's own file: a link standing there is replaced itself
};

FileSaveResult Failed(std::string error) {
  FileSaveResult result;
  result.error = std::move(error);
  return result;
}

// Where a save writes, and what stands there now.
struct SaveTarget {
  fs::path path;
  struct stat old {};
  bool exists = false;  // a regular file stands there (a link that is to be replaced does not)
  // Writing in place is what keeps other names sharing the bytes; it must never reach, through
  // a link, a file the program does not own by name.
  bool may_write_in_place = false;
  // Other names share the bytes and keep sharing them: replacing would split this name off.
  bool keep_sharing = false;
  std::optional<std::string> refusal;  // why the save cannot go on
};

SaveTarget LookAtTarget(const fs::path& given, LinkHandling links) {
  SaveTarget target;
  target.path = given;
  std::string error;
  if (links == LinkHandling::WriteThrough && !FollowLinks(target.path, error)) {
    target.refusal = error;
    return target;
  }
  target.exists = ::lstat(target.path.c_str(), &target.old) == 0;
  // Only with ReplaceLink: the link goes, a new file comes.
  if (target.exists && S_ISLNK(target.old.st_mode)) target.exists = false;
  if (target.exists && !S_ISREG(target.old.st_mode)) {
    target.refusal = "not a regular file";
    return target;
  }
  const bool write_through = links == LinkHandling::WriteThrough;
  target.may_write_in_place = target.exists && (write_through || target.old.st_nlink == 1);
  target.keep_sharing = target.exists && target.old.st_nlink > 1 && write_through;
  return target;
}

// How the temporary's part of a save went.
struct TemporaryOutcome {
  bool ok = true;
  int error = 0;
  // The disk refused the new bytes themselves (full, failing): writing them over the old file
  // would fail the same way, halfway through it.
  bool data_failed = false;
};

// The disk refused the new bytes themselves.
TemporaryOutcome DataRefused(int error) {
  return TemporaryOutcome{.ok = false, .error = error, .data_failed = true};
}

// A step around the bytes (the owner, the name, the rename) failed; the disk took the bytes.
TemporaryOutcome StepRefused(int error) {
  return TemporaryOutcome{.ok = false, .error = error, .data_failed = false};
}

// The temporary gets the old file's owner and group; true when it has them (or there is no old
// file).
bool KeepOwner(int fd, const SaveTarget& target) {
  if (!target.exists) return true;
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return false;
  if (mine.st_uid == target.old.st_uid && mine.st_gid == target.old.st_gid) return true;
  return ::fchown(fd, target.old.st_uid, target.old.st_gid) == 0;
}

// Writes the new bytes to the temporary with the old file's mode and owner, and flushes them to
// disk.
TemporaryOutcome FillTemporary(int fd, const SaveTarget& target, const Content& content) {
  const int write_fault = SaveFaultAt(SaveStep::WriteTemporary, target.path);
  if (write_fault != 0) return DataRefused(write_fault);
  const mode_t mode = target.exists ? (target.old.st_mode & 07777) : 0644;
  off_t written = 0;
  if (!WriteContent(fd, content, written) || ::fchmod(fd, mode) != 0) return DataRefused(errno);
  if (!KeepOwner(fd, target)) return StepRefused(errno);
  if (::fsync(fd) != 0) return DataRefused(errno);
  return {};
}

// Renames the complete temporary over the file.
TemporaryOutcome RenameOver(const fs::path& temp, const fs::path& path) {
  if (replace_window_hook) replace_window_hook();
  const int rename_fault = SaveFaultAt(SaveStep::Rename, path);
  if (rename_fault != 0) return StepRefused(rename_fault);
  if (::rename(temp.c_str(), path.c_str()) != 0) return StepRefused(errno);
  return {};
}

// The save through a temporary in the file's folder, renamed over the file once it is complete
// and on disk. Where that cannot be done but the old file may be written in place (and the disk
// took the new bytes), it is written in place instead.
FileSaveResult ReplaceThroughTemporary(const SaveTarget& target, const Content& content) {
  const fs::path dir = FolderOf(target.path);
  RemoveStaleTemporaries(target.path);
  const fs::path temp = OwnTemporaryPath(target.path);
  // A temporary with a name outlives a kill: from the moment it has one until it is renamed
  // or removed, hang-up and termination wait.
  std::optional<TerminationSignalsHeld> held;
  held.emplace();
  bool named = false;
  const int fd = CreateTemporary(dir, temp, named);
  if (!named) held.reset();
  if (fd < 0) {
    const int error = errno;
    // A folder we may not create files in can still hold a file we may write.
    if (target.may_write_in_place) return WriteInPlace(target.path, content);
    return Failed(ErrorText(error));
  }
  TemporaryOutcome outcome = FillTemporary(fd, target, content);
  if (!held) held.emplace();
  if (outcome.ok && !named) {
    named = NameTemporary(fd, temp);
    if (!named) outcome = StepRefused(errno);
  }
  ::close(fd);
  if (outcome.ok) outcome = RenameOver(temp, target.path);
  if (!outcome.ok) {
    if (named) ::unlink(temp.c_str());
    held.reset();
    // The owner could not be kept, or the folder refused the new name: the old file itself
    // may still be writable.
    if (target.may_write_in_place && !outcome.data_failed)
      return WriteInPlace(target.path, content);
    return Failed(ErrorText(outcome.error));
  }
  held.reset();
  SyncFolder(dir);  // makes the rename itself durable
  FileSaveResult result;
  result.ok = true;
  return result;
}

FileSaveResult SaveContent(const fs::path& given, const Content& content, LinkHandling links) {
  const SaveTarget target = LookAtTarget(given, links);
  if (target.refusal) return Failed(*target.refusal);
  if (target.keep_sharing) return WriteInPlace(target.path, content);
  return ReplaceThroughTemporary(target, content);
}

// Copies `from` to `to` and gives the copy `from`'s modification time.
FileSaveResult CopyContent(const fs::path& from, const fs::path& to, LinkHandling links) {
  FileSaveResult result;
  const int in = OpenRegularFile(from, O_RDONLY);
  if (in < 0) {
    result.error = ErrorText(errno);
    return result;
  }
  struct stat st {};
  const bool timed = ::fstat(in, &st) == 0;
  result = SaveContent(to, Content{.bytes = {}, .fd = in}, links);
  ::close(in);
  if (result.ok && timed) {
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    // The copy was made here: `to` names it (a link at `to` was replaced by it).
    if (::utimensat(AT_FDCWD, to.c_str(), times,
                    links == LinkHandling::ReplaceLink ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
      result.ok = false;
      result.error = ErrorText(errno);
    }
  }
  return result;
}

}  // namespace

TerminationSignalsHeld::TerminationSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, sig);
  ::sigprocmask(SIG_BLOCK, &held, &before_);
}

TerminationSignalsHeld::~TerminationSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

void SetReplaceWindowHookForTests(void (*hook)()) { replace_window_hook = hook; }

fs::path OwnTemporaryPath(const fs::path& path) {
  const fs::path dir = FolderOf(path);
  return dir / (TemporaryPrefix(path) + std::to_string(::getpid()));
}

FileSaveResult SaveWholeFile(const fs::path& path, std::string_view bytes) {
  return SaveContent(path, Content{.bytes = bytes, .fd = -1}, LinkHandling::WriteThrough);
}

FileSaveResult CopyToOwnFile(const fs::path& from, const fs::path& to) {
  return CopyContent(from, to, LinkHandling::ReplaceLink);
}

bool ReplaceFile(const fs::path& path, std::string_view bytes) {
  return SaveWholeFile(path, bytes).ok;
}

bool AppendToExistingFile(const fs::path& path, std::string_view bytes) {
  const int fd = OpenRegularFile(path, O_WRONLY | O_APPEND);
  if (fd < 0) return false;
  // One write call: O_APPEND makes it land whole at the end even with other writers.
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool CanCreateIn(const fs::path& dir) {
  std::error_code ec;
  const fs::path d = dir.empty() ? fs::path(".") : dir;
  return fs::is_directory(d, ec) && ::access(d.c_str(), W_OK | X_OK) == 0;
}

bool MayRead(const fs::path& path) { return ::access(path.c_str(), R_OK) == 0; }

bool MayWrite(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

CreateResult CreateNewFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? CreateResult::AlreadyExists : CreateResult::Failed;
  ::close(fd);
  return CreateResult::Created;
}

bool CopyFileWithTime(const fs::path& from, const fs::path& to) {
  return CopyContent(from, to, LinkHandling::WriteThrough).ok;
}

std::optional<FileFacts> LookAtFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileFacts facts;
  facts.size = static_cast<std::uintmax_t>(st.st_size);
  facts.time = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
  facts.regular = S_ISREG(st.st_mode);
  facts.nobody_may_write = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return facts;
}

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& path)
    : fd_(OpenRegularFile(path, O_RDONLY)) {
  if (fd_ >= 0) busy_ = ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace cs
