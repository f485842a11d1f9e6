#pragma once

// The Wine prefix of a suite of the Windows edition's tests: a fresh one of its own, which the
// environment names for every wine started after it.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/process.hpp"

namespace kuimaru::testing {

// Makes the fresh prefix `prefix`, with wine's own messages off; empty, or why it could not.
inline std::string make_wine_prefix(const std::filesystem::path& prefix) {
  ::setenv("WINEPREFIX", prefix.c_str(), 1);
  ::setenv("WINEDEBUG", "-all", 1);
  // Without the .NET and HTML engines wine asks for no downloads while it makes the prefix.
  ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  const Ran made = run({KUIMARU_WINE, "wineboot", "--init"});
  return made.status == 0 ? "" : "wineboot could not make the prefix: " + made.output;
}

// Ends the prefix's server and whatever it still runs.
inline void end_wine_server() {
  run({(std::filesystem::path(KUIMARU_WINE).parent_path() / "wineserver").string(), "--kill"});
}

}  // namespace kuimaru::testing
