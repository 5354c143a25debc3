#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace cs {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

fs::path FindInFolder(const fs::path& dir, std::string_view name) {
  std::error_code ec;
  fs::path exact = dir / std::string(name);
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (EqualNoCase(entry, name)) return dir / entry;
  }
  return exact;
}

fs::path ResolvePath(std::string_view text, const fs::path& base) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\\', '/');
  fs::path root;
  if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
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

// Writes the bytes over the old file's start, cuts it to their length and flushes it.
FileSaveResult WriteInPlace(const fs::path& path, std::string_view bytes) {
  FileSaveResult result;
  result.in_place = true;
  const int fd = OpenRegularFile(path, O_WRONLY);
  if (fd < 0) {
    result.error = ErrorText(errno);
    return result;
  }
  // A longer record needs room the disk may not have: reserve it before the first old byte is
  // overwritten, so a full disk leaves the old file as it was rather than half of the new one.
  struct stat now {};
  int refused = ::fstat(fd, &now) != 0 ? errno : 0;
  if (refused == 0 && static_cast<off_t>(bytes.size()) > now.st_size) {
    refused = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (refused != 0) (void)::ftruncate(fd, now.st_size);  // the old length, should it have grown
  }
  if (refused != 0) {
    result.error = ErrorText(refused);
    ::close(fd);
    return result;
  }
  off_t at = 0;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  if (!rest.empty() || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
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
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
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

FileSaveResult SaveWholeFile(const fs::path& given, std::string_view bytes) {
  FileSaveResult result;
  fs::path path = given;
  if (!FollowLinks(path, result.error)) return result;

  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    result.error = "not a regular file";
    return result;
  }
  // Other names share these bytes: replacing would split this name off from them.
  if (exists && old.st_nlink > 1) return WriteInPlace(path, bytes);

  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  RemoveStaleTemporaries(path);
  const fs::path temp = dir / (TemporaryPrefix(path) + std::to_string(::getpid()));
  bool named = false;
  const int fd = CreateTemporary(dir, temp, named);
  if (fd < 0) {
    const int error = errno;
    // A folder we may not create files in can still hold a file we may write.
    if (exists) return WriteInPlace(path, bytes);
    result.error = ErrorText(error);
    return result;
  }
  const mode_t mode = exists ? (old.st_mode & 07777) : 0644;
  bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0;
  int error = ok ? 0 : errno;
  // The disk refused the new bytes themselves (full, failing): writing them over the old file
  // would fail the same way, halfway through it.
  bool data_failed = !ok;
  bool keep_owner_failed = false;
  if (ok && exists) {
    struct stat mine {};
    if (::fstat(fd, &mine) != 0 || ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
                                    ::fchown(fd, old.st_uid, old.st_gid) != 0))
      keep_owner_failed = true;
  }
  if (ok && !keep_owner_failed && ::fsync(fd) != 0) {
    ok = false;
    data_failed = true;
  }
  ok = ok && !keep_owner_failed;
  if (ok && !named) {
    ok = NameTemporary(fd, temp);
    named = ok;
  }
  if (!ok && error == 0) error = errno;
  ::close(fd);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    if (named) ::unlink(temp.c_str());
    // The owner could not be kept, or the folder refused the new name: the old file itself
    // may still be writable.
    if (exists && !data_failed) return WriteInPlace(path, bytes);
    result.error = ErrorText(error);
    return result;
  }
  SyncFolder(dir);  // makes the rename itself durable
  result.ok = true;
  return result;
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
  const auto bytes = ReadWholeFile(from);
  if (!bytes || !SaveWholeFile(to, *bytes).ok) return false;
  std::error_code ec;
  const auto t = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, t, ec);
  return !ec;
}

}  // namespace cs
