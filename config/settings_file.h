#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace cs {

// One value of CS.CFG as the readers take it: at most SettingsReadWindow bytes from `pos`,
// up to the first CR that is directly followed by LF inside them. Without such a line end
// the value is every byte taken (empty when the first is Ctrl-Z) and it is an error when the
// file ended before the window was full. `pos` moves past what was consumed.
struct SettingsLine {
  std::string value;
  bool error = false;
};
SettingsLine ReadSettingsLine(std::string_view bytes, std::size_t& pos);

// The 33 values read from the bytes of a CS.CFG. `error_line` is the first of lines 1..32
// that could not be read (0 when all were); line 33 may be short or missing.
struct ParsedSettings {
  Settings settings;
  int error_line = 0;
};
ParsedSettings ParseSettings(std::string_view bytes);

// The bytes of CS.CFG for the given values: 33 lines, each ended by CR LF.
std::string FormatSettings(const Settings& settings);

// The longest value a line of CS.CFG holds: the readers' window less the CR LF that ends it.
inline constexpr std::size_t kLongestStoredValue = SettingsReadWindow - 2;

// Reads the bytes FormatSettings makes for the values back with the readers above and compares
// every value. Returns the index of the first setting the file cannot hold as it stands
// (longer than kLongestStoredValue, or holding a CR LF), or -1 when the door reads every value
// back exactly.
int FirstUnstorableSetting(const Settings& settings);

// The most a reader ever takes from CS.CFG: 33 windows.
inline constexpr std::size_t kSettingsReadLimit =
    static_cast<std::size_t>(kSettingCount) * SettingsReadWindow;

// Which program loads: they differ in what they do when something is wrong.
enum class SettingsReader { Door, Editor };

enum class SettingsLoad {
  Loaded,        // the 33 values came from CS.CFG
  Defaults,      // editor: there is no CS.CFG yet; the defaults are used and the file is
                 // made by the first save (the folder was checked to take it)
  Missing,       // door: no CS.CFG
  CreateFailed,  // editor: no CS.CFG and the folder cannot take one
  OpenFailed,    // CS.CFG is there but cannot be opened for reading
  ReadError,     // one of lines 1..32 could not be read
};

// True when the program can go on with the values.
inline bool SettingsUsable(SettingsLoad result) {
  return result == SettingsLoad::Loaded || result == SettingsLoad::Defaults;
}

// CS.CFG as loaded: how it went, and the values, which are the program's only when the result
// is usable (empty otherwise).
struct LoadedSettings {
  SettingsLoad result = SettingsLoad::Missing;
  Settings settings;
};

// Loads CS.CFG (name matched without regard to case) from `folder` and says how it went; it
// draws nothing. The program shows a failure (ShowSettingsLoadReport in window/), waits 5
// seconds and ends.
LoadedSettings LoadSettings(SettingsReader reader, const std::filesystem::path& folder);

// What CS.CFG was when it was stamped: whether it existed, its size, its modification time
// (nanoseconds) and its first bytes, to tell later whether anybody changed it.
struct SettingsFileStamp {
  bool exists = false;
  std::uintmax_t size = 0;
  long long time = 0;
  std::string start;
};
SettingsFileStamp StampSettingsFile(const std::filesystem::path& folder);

// The outcome of a save; `problem` says in a line what went wrong.
struct SaveResult {
  bool ok = false;
  std::string problem;
  // The save was refused before anything was written: the index of a setting whose value the
  // file cannot hold as it stands (FirstUnstorableSetting), else -1.
  int unstorable = -1;
  // The save was refused before anything was written: CS.CFG is not what was loaded.
  bool changed_since_load = false;
  explicit operator bool() const { return ok; }
};

// Saves the values as CS.CFG in `folder`, keeping the previous CS.CFG as CSOLD.CFG (same bytes,
// same modification time; with no previous CS.CFG an old CSOLD.CFG is removed). Both files are
// replaced whole, so an interrupted save leaves the old file or the new one. A CS.CFG that is a
// symbolic link keeps the link: the file it names is replaced. When the save fails nothing on
// disk has changed (CSOLD.CFG is put back as it was). A value the file cannot hold refuses the
// save before anything is written (`unstorable`).
// With `loaded`, a CS.CFG that changed since it was stamped refuses the save before anything is
// written (`changed_since_load`): another program or editor wrote it meanwhile. A CS.CFG
// without write permission is refused, not replaced. CSOLD.CFG is copied in bounded chunks,
// and a link standing in its place is replaced, never followed. A save while another editor
// saves (it holds a lock on CS.CFG) is refused; hang-up and termination wait while the folder
// changes.
SaveResult SaveSettings(const std::filesystem::path& folder, const Settings& settings,
                        const SettingsFileStamp* loaded = nullptr);

// Removes the temporaries of CS.CFG and CSOLD.CFG that saves of processes no longer running
// left behind (both programs call it at start).
void RemoveStaleSaveTemporaries(const std::filesystem::path& folder);

}  // namespace cs
