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

LoadedSettings LoadSettings(SettingsReader reader, const fs::path& folder) {
  const fs::path path = FindInFolder(folder, "CS.CFG");
  std::error_code ec;
  const bool dangling_link = fs::is_symlink(path, ec) && !fs::exists(path, ec);
  if (!fs::exists(path, ec) && !dangling_link) {
    if (reader == SettingsReader::Door) return {SettingsLoad::Missing, {}};
    // The file is made by the first save only, so leaving without one changes nothing; the
    // folder must take it, or the sysop would edit for nothing.
    if (!CanCreateIn(folder)) return {SettingsLoad::CreateFailed, {}};
    return {SettingsLoad::Defaults, Settings::Defaults()};
  }

  const auto bytes =
      fs::is_directory(path, ec) ? std::nullopt : ReadFileStart(path, kSettingsReadLimit);
  if (!bytes) return {SettingsLoad::OpenFailed, {}};

  ParsedSettings parsed = ParseSettings(*bytes);
  if (parsed.error_line != 0) return {SettingsLoad::ReadError, {}};
  return {SettingsLoad::Loaded, std::move(parsed.settings)};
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

namespace {

SaveResult Refused(std::string problem) {
  SaveResult refused;
  refused.problem = std::move(problem);
  return refused;
}

SaveResult Saved() {
  SaveResult saved;
  saved.ok = true;
  return saved;
}

// Where a save writes: CS.CFG (the file it names when it is a link) and CSOLD.CFG, and whether
// they are there now; `problem` says why the save may not touch them (empty when it may).
struct SaveTarget {
  fs::path cfg;
  fs::path old;
  bool had_cfg = false;
  bool had_old = false;
  std::string problem;
};

SaveTarget LocateSaveTarget(const fs::path& folder) {
  SaveTarget t;
  std::error_code ec;
  t.cfg = FindInFolder(folder, "CS.CFG");
  t.old = FindInFolder(folder, "CSOLD.CFG");
  // A linked CS.CFG stays a link: the file it names is the one replaced.
  if (fs::is_symlink(t.cfg, ec)) {
    const fs::path target = fs::canonical(t.cfg, ec);
    if (ec) {
      t.problem = "CS.CFG is a link to a file that cannot be reached.";
      return t;
    }
    t.cfg = target;
  }
  t.had_cfg = fs::exists(t.cfg, ec);
  // CSOLD.CFG is the editor's own: a link standing there is replaced, never followed.
  const fs::file_status old_status = fs::symlink_status(t.old, ec);
  t.had_old = fs::exists(old_status);
  if (t.had_cfg && !fs::is_regular_file(t.cfg, ec))
    t.problem = "CS.CFG is not a plain file (a folder or a device has that name).";
  else if (t.had_old && !fs::is_regular_file(old_status) && !fs::is_symlink(old_status))
    t.problem = "CSOLD.CFG is not a plain file (a folder or a device has that name).";
  else if (t.had_cfg && ReadOnly(t.cfg))
    t.problem = "CS.CFG is read-only; it was left as it is.";
  else if (t.had_cfg && !MayRead(t.cfg))
    t.problem = "CS.CFG cannot be read for the backup: " + std::string(std::strerror(EACCES)) + ".";
  return t;
}

// Writes CSOLD.CFG (a copy of CS.CFG as it is) and then CS.CFG with `bytes`. The old CSOLD.CFG
// steps aside under a temporary name meanwhile, to come back if the save fails, so that a
// failed save changes nothing.
SaveResult ReplaceFiles(const SaveTarget& t, const std::string& bytes) {
  const fs::path kept = OwnTemporaryPath(t.old.parent_path() / "CSOLD.CFG.keep");
  bool old_kept = false;
  if (t.had_old) {
    ::unlink(kept.c_str());  // ours: a process with this number is gone or is us
    old_kept = ::rename(t.old.c_str(), kept.c_str()) == 0;
  }
  auto put_old_back = [&] {
    if (old_kept) ::rename(kept.c_str(), t.old.c_str());
  };

  if (t.had_cfg) {
    const FileSaveResult copied = CopyToOwnFile(t.cfg, t.old);
    if (!copied.ok) {
      if (old_kept) ::unlink(t.old.c_str());
      put_old_back();
      return Refused("CSOLD.CFG cannot be written: " + copied.error + ".");
    }
  }
  const FileSaveResult written = SaveWholeFile(t.cfg, bytes);
  if (!written.ok) {
    // The copy made above goes; an old CSOLD.CFG that could not step aside was written over.
    if (t.had_cfg && (old_kept || !t.had_old)) ::unlink(t.old.c_str());
    put_old_back();
    return Refused("CS.CFG cannot be written: " + written.error + ".");
  }
  // CSOLD.CFG holds the file as it was before this save (none when there was none).
  if (old_kept) ::unlink(kept.c_str());
  std::error_code ec;
  if (!t.had_cfg && !old_kept && t.had_old) fs::remove(t.old, ec);
  return Saved();
}

}  // namespace

SaveResult SaveSettings(const fs::path& folder, const Settings& settings,
                        const SettingsFileStamp* loaded) {
  // The door must read back exactly what the sysop sees, or the file would misconfigure it.
  if (const int bad = FirstUnstorableSetting(settings); bad >= 0) {
    SaveResult refused =
        Refused("The value of " + std::string(SettingsTable()[static_cast<std::size_t>(bad)].name) +
                " cannot be stored in CS.CFG.");
    refused.unstorable = bad;
    return refused;
  }
  const std::string bytes = FormatSettings(settings);
  const SaveTarget target = LocateSaveTarget(folder);
  if (!target.problem.empty()) return Refused(target.problem);

  const ExclusiveFileLock lock(target.cfg);
  if (lock.Busy()) return Refused("CS.CFG is being saved by another program at this moment.");
  if (loaded && !SameFile(*loaded, StampSettingsFile(folder))) {
    SaveResult changed = Refused("CS.CFG was changed by another program since CSCFG loaded it.");
    changed.changed_since_load = true;
    return changed;
  }

  // From here the folder changes: a hang-up or termination waits until it is whole again.
  const TerminationSignalsHeld held;
  return ReplaceFiles(target, bytes);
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
