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

// Clears the local text area in a colour and starts printing at the top.
void ClearLocal(TextScreen& screen, int fg, int bg) {
  screen.SetColour(fg, bg);
  screen.ClearTextArea();
}

void PrintLine(TextScreen& screen, int fg, std::string_view text) {
  screen.SetColour(fg, 0);
  screen.Print(text);
  screen.NewLine();
}

void ShowReadErrorReport(TextScreen& screen, SettingsReader reader) {
  ClearLocal(screen, 31, 0);
  if (reader == SettingsReader::Editor) screen.Beep();
  screen.NewLine();
  screen.Print("AN ERROR HAS OCCURED: ");
  PrintLine(screen, 7, "Error reading CS.CFG!");
  screen.NewLine();
  PrintLine(screen, 7, "This is a fatal error, going down.");
  PrintLine(screen, 7,
            reader == SettingsReader::Editor
                ? "CS.CFG may be corrupted - delete and recreate the file with CSCFG.EXE"
                : "CS.CFG may be corrupted - recreate the file with CSCFG.EXE");
}

void ShowDoorMissingReport(TextScreen& screen) {
  ClearLocal(screen, 31, 0);
  screen.Beep();
  screen.Print("UNABLE TO LOCATE CS.CFG:");
  PrintLine(screen, 7, " This is a required file and is created by CSCFG.EXE");
  screen.NewLine();
  PrintLine(screen, 7, "Run CSCFG.EXE and make sure that this file is in the same directory");
  PrintLine(screen, 7, "as CS.EXE. If problems persist, see your manual for support numbers.");
}

void ShowPlainReport(TextScreen& screen, std::string_view text) {
  ClearLocal(screen, 7, 0);
  PrintLine(screen, 7, text);
}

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

SettingsLoad LoadSettings(SettingsReader reader, TextScreen& screen, const fs::path& folder,
                          Settings& settings) {
  const fs::path path = FindInFolder(folder, "CS.CFG");
  std::error_code ec;
  const bool dangling_link = fs::is_symlink(path, ec) && !fs::exists(path, ec);
  if (!fs::exists(path, ec) && !dangling_link) {
    if (reader == SettingsReader::Door) {
      ShowDoorMissingReport(screen);
      return SettingsLoad::Missing;
    }
    // The file is made by the first save only, so leaving without one changes nothing; the
    // folder must take it, or the sysop would edit for nothing.
    if (!CanCreateIn(folder)) {
      ShowPlainReport(screen, "Unable it init CS.CFG. Critical file error.");
      return SettingsLoad::CreateFailed;
    }
    settings = Settings::Defaults();
    return SettingsLoad::Defaults;
  }

  const auto bytes =
      fs::is_directory(path, ec) ? std::nullopt : ReadFileStart(path, kSettingsReadLimit);
  if (!bytes) {
    // The door does not run on 33 empty values: it reports like a damaged file.
    if (reader == SettingsReader::Door)
      ShowReadErrorReport(screen, reader);
    else
      ShowPlainReport(screen, "Error opening CS.CFG.");
    return SettingsLoad::OpenFailed;
  }

  ParsedSettings parsed = ParseSettings(*bytes);
  if (parsed.error_line != 0) {
    ShowReadErrorReport(screen, reader);
    return SettingsLoad::ReadError;
  }
  settings = std::move(parsed.settings);
  return SettingsLoad::Loaded;
}

namespace {

std::string Reason(std::string_view what, int err) {
  return std::string(what) + ": " + std::strerror(err) + ".";
}

}  // namespace

SaveResult SaveSettings(const fs::path& folder, const Settings& settings) {
  // The door must read back exactly what the sysop sees, or the file would misconfigure it.
  if (const int bad = FirstUnstorableSetting(settings); bad >= 0) {
    SaveResult refused;
    refused.unstorable = bad;
    refused.problem = "The value of " +
                      std::string(SettingsTable()[static_cast<std::size_t>(bad)].name) +
                      " cannot be stored in CS.CFG.";
    return refused;
  }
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
  if (fs::exists(old, ec) && !fs::is_regular_file(old, ec))
    return {false, "CSOLD.CFG is not a plain file (a folder or a device has that name)."};

  // CSOLD.CFG as it is now, to put back if CS.CFG cannot be written after the backup.
  const std::optional<std::string> old_bytes =
      fs::exists(old, ec) ? ReadWholeFile(old) : std::nullopt;
  const auto old_time = fs::last_write_time(old, ec);
  const bool old_time_known = !ec;

  if (had_cfg) {
    const std::optional<std::string> current = ReadWholeFile(cfg);
    if (!current) return {false, Reason("CS.CFG cannot be read for the backup", errno)};
    const auto time = fs::last_write_time(cfg, ec);
    if (!ReplaceFile(old, *current)) return {false, Reason("CSOLD.CFG cannot be written", errno)};
    if (!ec) fs::last_write_time(old, time, ec);
  }
  if (!ReplaceFile(cfg, FormatSettings(settings))) {
    const int err = errno;
    if (had_cfg) {
      if (old_bytes) {
        ReplaceFile(old, *old_bytes);
        if (old_time_known) fs::last_write_time(old, old_time, ec);
      } else {
        fs::remove(old, ec);
      }
    }
    return {false, Reason("CS.CFG cannot be written", err)};
  }
  // CSOLD.CFG holds the file as it was before this save: there was none.
  if (!had_cfg && fs::exists(old, ec)) fs::remove(old, ec);
  return {true, {}};
}

}  // namespace cs
