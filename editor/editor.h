#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "config/settings.h"
#include "config/settings_file.h"
#include "platform/machine.h"

namespace cs::editor {

// The editor's shared state for one run: the working values of CS.CFG, the keyboard's Insert
// state and the machine it runs on.
struct Editor {
  Editor(Machine& m, std::filesystem::path cfg_folder)
      : machine(m), folder(std::move(cfg_folder)) {}

  Machine& machine;
  std::filesystem::path folder;  // where CS.CFG lives
  Settings settings;
  // CS.CFG as it was when the values were loaded: a save finds out whether it changed since.
  std::optional<SettingsFileStamp> loaded_file;
  // Typing overwrites at first; Ins toggles, and the state carries from field to field.
  bool Insert = false;
};

// Thrown when the sysop's terminal has gone: the editor ends at once, saving nothing.
struct TerminalGone : std::runtime_error {
  TerminalGone() : std::runtime_error("terminal gone") {}
};

// Waits for the next key (the keyboard itself waits up to a clock tick for one, so this costs
// no CPU). Throws TerminalGone when the keyboard has gone.
Key WaitKey(Editor& editor);

}  // namespace cs::editor
