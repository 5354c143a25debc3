#include "config/settings_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/files.h"

namespace cs {

namespace fs = std::filesystem;

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

SettingsLine ReadSettingsLine(std::string_view bytes, std::size_t& pos) {
  SettingsLine line;
  const std::string_view window =
      pos < bytes.size() ? bytes.substr(pos, SettingsReadWindow) : std::string_view();
  for (std::size_t i = 0; i + 1 < window.size(); ++i) {
    if (window[i] == '\r' && window[i + 1] == '\n') {
      line.value.assign(window.substr(0, i));
      pos += i + 2;
      return line;
    }
  }
  if (!window.empty() && window.front() != kCtrlZ) line.value.assign(window);
  pos += window.size();
  line.error = window.size() < static_cast<std::size_t>(SettingsReadWindow);
  return line;
}

ParsedSettings ParseSettings(std::string_view bytes) {
  ParsedSettings parsed;
  std::size_t pos = 0;
  for (int i = 0; i < kSettingCount; ++i) {
    SettingsLine line = ReadSettingsLine(bytes, pos);
    parsed.settings.values[static_cast<std::size_t>(i)] = std::move(line.value);
    // The last line may lack its line end or be missing altogether.
    if (line.error && i + 1 < kSettingCount) {
      parsed.error_line = i + 1;
      return parsed;
    }
  }
  return parsed;
}

std::string FormatSettings(const Settings& settings) {
  std::string out;
  for (const std::string& value : settings.values) {
    out += value;
    out += "\r\n";
  }
  return out;
}

int FirstUnstorableSetting(const Settings& settings) {
  const ParsedSettings back = ParseSettings(FormatSettings(settings));
  if (back.error_line == 0 && back.settings.values == settings.values) return -1;
  // Name the value that cannot be stored, not a later one its bytes pushed out of place.
  for (int i = 0; i < kSettingCount; ++i) {
    const std::string& value = settings.values[static_cast<std::size_t>(i)];
    if (value.size() > kLongestStoredValue || value.find("\r\n") != std::string::npos) return i;
  }
  for (int i = 0; i < kSettingCount; ++i)
    if (back.settings.values[static_cast<std::size_t>(i)] !=
        settings.values[static_cast<std::size_t>(i)])
      return i;
  return kSettingCount - 1;
}

SettingsLoad LoadSettings(SettingsReader reader, const fs::path& folder, Settings& settings) {
  const fs::path path = FindInFolder(folder, "CS.CFG");
  std::error_code ec;
  const bool dangling_link = fs::is_symlink(path, ec) && !fs::exists(path, ec);
  if (!fs::exists(path, ec) && !dangling_link) {
    if (reader == SettingsReader::Door) return SettingsLoad::Missing;
    // The file is made by the first save only, so leaving without one changes nothing; the
    // folder must take it, or the sysop would edit for nothing.
    if (!CanCreateIn(folder)) return SettingsLoad::CreateFailed;
    settings = Settings::Defaults();
    return SettingsLoad::Defaults;
  }

  const auto bytes =
      fs::is_directory(path, ec) ? std::nullopt : ReadFileStart(path, kSettingsReadLimit);
  if (!bytes) return SettingsLoad::OpenFailed;

  ParsedSettings parsed = ParseSettings(*bytes);
  if (parsed.error_line != 0) return SettingsLoad::ReadError;
  settings = std::move(parsed.settings);
  return SettingsLoad::Loaded;
}

namespace {

constexpr std::size_t kStampBytes = std::size_t{64} * 1024;

bool SameFile(const SettingsFileStamp& a, const SettingsFileStamp& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return true;
  if (a.size != b.size || a.start != b.start) return false;
  // Bytes past the start were not compared: the time tells whether they may have changed.
  return a.size <= a.start.size() || a.time == b.time;
}

// No write permission for anybody: the sysop made the file read-only (chmod 444) on purpose,
// which a rename in a writable folder, or root, would otherwise pass over.
bool ReadOnly(const fs::path& path) {
  const auto facts = LookAtFile(path);
  return facts && facts->nobody_may_write;
}

}  // namespace

SettingsFileStamp StampSettingsFile(const fs::path& folder) {
  SettingsFileStamp stamp;
  const fs::path path = FindInFolder(folder, "CS.CFG");
  const auto facts = LookAtFile(path);
  if (!facts) return stamp;
  stamp.exists = true;
  stamp.size = facts->size;
  stamp.time = facts->time;
  if (facts->regular) stamp.start = ReadFileStart(path, kStampBytes).value_or("");
  return stamp;
}

SaveResult SaveSettings(const fs::path& folder, const Settings& settings,
                        const SettingsFileStamp* loaded) {
  // The door must read back exactly what the sysop sees, or the file would misconfigure it.
  if (const int bad = FirstUnstorableSetting(settings); bad >= 0) {
    SaveResult refused;
    refused.unstorable = bad;
    refused.problem = "The value of " +
                      std::string(SettingsTable()[static_cast<std::size_t>(bad)].name) +
                      " cannot be stored in CS.CFG.";
    return refused;
  }
  const std::string bytes = FormatSettings(settings);
  std::error_code ec;
  fs::path cfg = FindInFolder(folder, "CS.CFG");
  const fs::path old = FindInFolder(folder, "CSOLD.CFG");
  // A linked CS.CFG stays a link: the file it names is the one replaced.
  if (fs::is_symlink(cfg, ec)) {
    const fs::path target = fs::canonical(cfg, ec);
    if (ec) return {false, "CS.CFG is a link to a file that cannot be reached."};
    cfg = target;
  }
  const bool had_cfg = fs::exists(cfg, ec);
  if (had_cfg && !fs::is_regular_file(cfg, ec))
    return {false, "CS.CFG is not a plain file (a folder or a device has that name)."};
  // CSOLD.CFG is the editor's own: a link standing there is replaced, never followed.
  const fs::file_status old_status = fs::symlink_status(old, ec);
  const bool had_old = fs::exists(old_status);
  if (had_old && !fs::is_regular_file(old_status) && !fs::is_symlink(old_status))
    return {false, "CSOLD.CFG is not a plain file (a folder or a device has that name)."};
  if (had_cfg && ReadOnly(cfg)) return {false, "CS.CFG is read-only; it was left as it is."};
  if (had_cfg && !MayRead(cfg))
    return {false,
            "CS.CFG cannot be read for the backup: " + std::string(std::strerror(EACCES)) + "."};

  const ExclusiveFileLock lock(cfg);
  if (lock.Busy()) return {false, "CS.CFG is being saved by another program at this moment."};
  if (loaded && !SameFile(*loaded, StampSettingsFile(folder))) {
    SaveResult changed;
    changed.changed_since_load = true;
    changed.problem = "CS.CFG was changed by another program since CSCFG loaded it.";
    return changed;
  }

  // From here the folder changes: a hang-up or termination waits until it is whole again.
  const TerminationSignalsHeld held;
  // The old CSOLD.CFG steps aside under a temporary name, to come back if the save fails.
  const fs::path kept = OwnTemporaryPath(old.parent_path() / "CSOLD.CFG.keep");
  bool old_kept = false;
  if (had_old) {
    ::unlink(kept.c_str());  // ours: a process with this number is gone or is us
    old_kept = ::rename(old.c_str(), kept.c_str()) == 0;
  }
  auto put_old_back = [&] {
    if (old_kept) ::rename(kept.c_str(), old.c_str());
  };

  if (had_cfg) {
    const FileSaveResult copied = CopyToOwnFile(cfg, old);
    if (!copied.ok) {
      if (old_kept) ::unlink(old.c_str());
      put_old_back();
      return {false, "CSOLD.CFG cannot be written: " + copied.error + "."};
    }
  }
  const FileSaveResult written = SaveWholeFile(cfg, bytes);
  if (!written.ok) {
    // The copy made above goes; an old CSOLD.CFG that could not step aside was written over.
    if (had_cfg && (old_kept || !had_old)) ::unlink(old.c_str());
    put_old_back();
    return {false, "CS.CFG cannot be written: " + written.error + "."};
  }
  // CSOLD.CFG holds the file as it was before this save (none when there was none).
  if (old_kept) ::unlink(kept.c_str());
  if (!had_cfg && !old_kept && had_old) fs::remove(old, ec);
  return {true, {}};
}

void RemoveStaleSaveTemporaries(const fs::path& folder) {
  std::error_code ec;
  fs::path cfg = FindInFolder(folder, "CS.CFG");
  if (fs::is_symlink(cfg, ec)) cfg = fs::canonical(cfg, ec);
  if (!ec) RemoveStaleTemporaries(cfg);
  const fs::path old = FindInFolder(folder, "CSOLD.CFG");
  RemoveStaleTemporaries(old);
  RemoveStaleTemporaries(old.parent_path() / "CSOLD.CFG.keep");
}

}  // namespace cs
