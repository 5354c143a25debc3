// The sysop's shell: a SHELL that cannot be run is told, not passed over in silence.
#include "platform/posix/posix_shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace cs::posix {
namespace {

// Runs the interpreter once for each SHELL value and checks three things: the status, the
// NotStarted text and how often the screen hooks fired. The caller's SHELL is put back at the end
// so later tests see it unchanged.
TEST(PosixShell, AShellThatCannotRunSaysWhy) {
  cs::testing::TempFolder folder;
  folder.Write("not-a-program", "plain text\n");
  // Mode 0755 makes the plain text file executable. The exec is therefore tried and fails with an
  // exec format error, not a permission error.
  std::filesystem::permissions(folder / "not-a-program", std::filesystem::perms(0755));
  struct Case {
    std::string shell;
    int status;
    std::string says;  // empty: it ran
    bool screen_left;
  };
  const std::vector<Case> cases = {
      {"/bin/true", 0, "", true},
      {folder.path().string(), -1, "is a folder, not a program (see SHELL).", false},
      {(folder / "not-a-program").string(), -1, "could not be started: Exec format error.", true},
  };
  // Records whether SHELL was set at all, so that the end can unset it instead of leaving it set
  // to an empty value.
  const char* was = std::getenv("SHELL");
  const std::string saved = was ? was : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    ::setenv("SHELL", c.shell.c_str(), 1);
    PosixShell shell;
    int left = 0, back = 0;
    shell.leave_screen = [&] { ++left; };
    shell.back_to_screen = [&] { ++back; };
    EXPECT_EQ(shell.RunInterpreter(), c.status);
    if (c.says.empty())
      EXPECT_EQ(shell.NotStarted(), "");
    else
      EXPECT_EQ(shell.NotStarted(), "The shell " + c.shell + " " + c.says);
    // The folder case expects no hook calls, so that refusal happens before the screen is left.
    // Any run that leaves the screen must return to it exactly once.
    EXPECT_EQ(left, c.screen_left ? 1 : 0);
    EXPECT_EQ(back, left);
  }
  if (was)
    ::setenv("SHELL", saved.c_str(), 1);
  else
    ::unsetenv("SHELL");
}

}  // namespace
}  // namespace cs::posix
