#pragma once

#include <cstdint>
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

// Whole-file read; nullopt when the file cannot be opened for reading.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Reads at most `max_bytes` from the start of a file; nullopt when it cannot be opened.
std::optional<std::string> ReadFileStart(const std::filesystem::path& path, std::size_t max_bytes);

// Replaces a whole file safely: the bytes go to a temporary file in the same folder, are
// flushed to disk and renamed over the old file, so a crash leaves the old file or the new
// one, never half of one. The old file's permissions are kept. Returns false on failure (the
// old file is then untouched).
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Appends one line with a single write in append mode, so several processes can share a log
// without tearing lines. Does nothing (returns false) when the file does not exist or cannot
// be opened: a log is never created by appending.
bool AppendToExistingFile(const std::filesystem::path& path, std::string_view bytes);

bool FileExists(const std::filesystem::path& path);

// Whether this process may create files in `dir` (it exists, is a folder, and is writable).
bool CanCreateIn(const std::filesystem::path& dir);

enum class CreateResult { Created, AlreadyExists, Failed };
// Creates a new, empty file with normal permissions; never touches a file that is already
// there (so two programs racing to create a log learn which one made it).
CreateResult CreateNewFile(const std::filesystem::path& path);

// Copies a file with its bytes and its modification time.
bool CopyFileWithTime(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace cs
