#pragma once

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cs {

// Turns a path as it stands in CS.CFG or a drop file into a path on this machine.
// DOS-style paths ("c:\ra\dorinfo1.def") map the drive letter X to the folder named by the
// environment variable CS_DRIVE_X (the current folder when unset); backslashes become
// separators. Relative paths are taken from `base`. Each component is matched against the
// folder's entries without regard to case, so an upper-cased path still finds its lower-case
// file; a component that matches nothing is kept as written (the file may be created later).
std::filesystem::path ResolvePath(std::string_view text, const std::filesystem::path& base);

// Finds `name` in `dir` without regard to case; returns dir/name as written when absent.
std::filesystem::path FindInFolder(const std::filesystem::path& dir, std::string_view name);

// Every file the programs open goes through these: a FIFO, a device or a folder standing
// where a file is expected is refused at once (the open never blocks), like a file that is
// not there.
//
// Opens an existing regular file with `flags` (O_RDONLY, O_WRONLY | O_APPEND, ...); -1 with
// errno set when it cannot be opened or is not a regular file (EINVAL).
int OpenRegularFile(const std::filesystem::path& path, int flags);
// The same for reading through stdio; nullptr on failure.
std::FILE* OpenRegularFileForReading(const std::filesystem::path& path);

// Whole-file read; nullopt when the file cannot be opened for reading.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Reads at most `max_bytes` from the start of a file; nullopt when it cannot be opened.
std::optional<std::string> ReadFileStart(const std::filesystem::path& path, std::size_t max_bytes);

// How a whole file was saved, and why not when it failed (the system's error text).
struct FileSaveResult {
  bool ok = false;
  bool in_place = false;  // written over the old bytes instead of replaced
  std::string error;
};

// Saves a whole file safely. Normally the bytes go to an unnamed temporary file in the file's
// folder, are flushed to disk and renamed over the old file, so a crash leaves the old file or
// the new one, never half of one; a temporary left by a killed run carries its process
// number and is removed by the next save or by RemoveStaleTemporaries. A symbolic link keeps
// pointing where it did: the file it names is the one replaced. The replacement keeps the old
// file's owner, group and permissions. The old file is written in place instead (over its
// old bytes, cut to the new length and flushed) when it has other hard links, when its
// folder does not let us create the temporary, or when its owner or group could not be kept;
// never when the disk refused the new bytes themselves, and a longer file's room is reserved
// before its first byte is overwritten, so a full disk leaves the old file whole.
// A path that names something other than a regular file is never written. Hang-up and
// termination signals are held while the temporary has a name.
FileSaveResult SaveWholeFile(const std::filesystem::path& path, std::string_view bytes);

// SaveWholeFile, true when it succeeded.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Copies a file (its bytes, read and written in bounded chunks, and its modification time) to
// `to` as a whole-file save, for a file that is the program's own (CSOLD.CFG): a symbolic link
// or a hard link standing at `to` is itself replaced, never written through, so a link planted
// there cannot send the bytes elsewhere. `to` is written in place only when it is a plain file
// with no other name and its folder refuses new files.
FileSaveResult CopyToOwnFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The name of this process's temporary for `path`: ".NAME.cs-PID" in the same folder. A
// temporary of a run that no longer exists is removed by RemoveStaleTemporaries(path).
std::filesystem::path OwnTemporaryPath(const std::filesystem::path& path);

// While it lives, hang-up and termination signals (SIGHUP, SIGINT, SIGQUIT, SIGTERM) wait, so
// a save's link-and-rename window is never cut in two; they arrive when it ends.
class TerminationSignalsHeld {
 public:
  TerminationSignalsHeld();
  ~TerminationSignalsHeld();
  TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
  TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Tests only: runs inside every whole-file save's link-and-rename window (null: nothing).
void SetReplaceWindowHookForTests(void (*hook)());

// Removes the temporaries that SaveWholeFile made for `path` in runs that no longer exist
// (killed in the middle of a save). Temporaries of a running program are left alone.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// Appends one line with a single write in append mode, so several processes can share a log
// without tearing lines. Does nothing (returns false) when the file does not exist, is not a
// regular file or cannot be opened: a log is never created by appending.
bool AppendToExistingFile(const std::filesystem::path& path, std::string_view bytes);

bool FileExists(const std::filesystem::path& path);

// Whether this process may create files in `dir` (it exists, is a folder, and is writable).
bool CanCreateIn(const std::filesystem::path& dir);

// Whether this process may read, or write, the file at `path` (asked of the system, which knows
// the owner, group, mode and a read-only mount; opening nothing).
bool MayRead(const std::filesystem::path& path);
bool MayWrite(const std::filesystem::path& path);

enum class CreateResult { Created, AlreadyExists, Failed };
// Creates a new, empty file with normal permissions; never touches a file that is already
// there (so two programs racing to create a log learn which one made it).
CreateResult CreateNewFile(const std::filesystem::path& path);

// What the system says of a file (a link is followed): its size, its modification time in
// nanoseconds, whether it is a regular file, and whether nobody at all may write it (the mode
// has no write bit: a file made read-only on purpose, which root would otherwise pass over).
struct FileFacts {
  std::uintmax_t size = 0;
  long long time = 0;
  bool regular = false;
  bool nobody_may_write = false;
};
std::optional<FileFacts> LookAtFile(const std::filesystem::path& path);

// An exclusive lock on a file for as long as the object lives, never waited for: Busy() tells
// that another process holds it. A file that cannot be opened is not locked and not busy.
class ExclusiveFileLock {
 public:
  explicit ExclusiveFileLock(const std::filesystem::path& path);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
  bool Busy() const { return busy_; }

 private:
  int fd_;
  bool busy_ = false;
};

// Copies a file with its bytes (in bounded chunks) and its modification time; a link at `to`
// is followed like SaveWholeFile's.
bool CopyFileWithTime(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace cs
