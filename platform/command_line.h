#pragma once

// The options every program of the package answers the same way: --help and --version print
// their text and end the program with status 0. The door and the editor are started by a BBS
// or a sysop's script that may add arguments of its own (a node number and the like), so any
// argument a program does not know is left alone rather than refused.

#include <cstdio>
#include <string>
#include <string_view>

#ifndef CS_VERSION
#error "CS_VERSION is given by the build (cmake/Packaging.cmake)"
#endif

namespace cs {

inline constexpr std::string_view kPackageVersion = CS_VERSION;

// The name the program was started by (the installed name, e.g. cs-modemsim, or the build
// tree's), for its messages; `fallback` when argv[0] is missing.
inline std::string ProgramName(const char* argv0, std::string_view fallback) {
  const std::string_view path = argv0 ? argv0 : "";
  const std::string_view base = path.substr(path.find_last_of('/') + 1);
  return std::string(base.empty() ? fallback : base);
}

inline bool HasArgument(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

// Handles --help and --version: prints `usage` or the program's name and version on standard
// output and returns true (the program then ends with status 0). --help wins over --version.
inline bool AnswerStandardOptions(int argc, char** argv, std::string_view program,
                                  std::string_view usage) {
  if (HasArgument(argc, argv, "--help")) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return true;
  }
  if (HasArgument(argc, argv, "--version")) {
    std::printf("%.*s (Call-Sentinel) %.*s\n", static_cast<int>(program.size()), program.data(),
                static_cast<int>(kPackageVersion.size()), kPackageVersion.data());
    return true;
  }
  return false;
}

}  // namespace cs
