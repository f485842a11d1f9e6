// The user's log on Windows: %LOCALAPPDATA%\kuimaru\kuimaru.log, a UTF-8 text of CR LF lines,
// each with the local date and time.

#include "console/user_log.hpp"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <system_error>

#include "console/file_output.hpp"
#include "console/platform_arguments.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;

std::string now_stamp() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  return stamp;
}

}  // namespace

void note_in_user_log(std::string_view line) {
  const std::string local = platform_variable("LOCALAPPDATA");
  if (local.empty()) return;
  const fs::path folder = utf8_path(local) / "kuimaru";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return;
  const fs::path file = folder / "kuimaru.log";
  std::ifstream in(file, std::ios::binary);
  const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string text = log_with_line(old, now_stamp() + std::string(line), user_log_lines);
  try {
    write_whole_file(file,
                     std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  } catch (const std::runtime_error&) {
    // The line has gone to standard error all the same.
  }
}

}  // namespace kuimaru::console
