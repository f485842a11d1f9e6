// The program start on Windows: PATH read as Windows' own search reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/program_start.hpp"
#include "console/utf8_path.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru::console {
namespace {

namespace fs = std::filesystem;

// Quotes hold an entry with a blank or a semicolon in it, and are no part of its name.
TEST(WindowsPath, AQuotedEntryIsSearchedWithoutItsQuotes) {
  const fs::path folder = testing::fresh_folder("windows-path");
  for (const char* name : {"s p", "a;b", "plain"}) {
    SCOPED_TRACE(name);
    const fs::path holder = folder / name;
    fs::create_directory(holder);
    std::ofstream(holder / "KAZEMIRO.exe") << "MZ";
    const std::string path =
        utf8_string(folder / "nowhere") + ";\"" + utf8_string(holder) + "\";" + utf8_string(folder);
    const Found found = find_program("KAZEMIRO.exe", {}, path);
    ASSERT_TRUE(found.file) << found.reason.english;
    EXPECT_EQ(*found.file, holder / "KAZEMIRO.exe");
    fs::remove_all(holder);
  }
  // Unquoted, a semicolon separates: "a;b" is two folders, neither of which holds it.
  fs::create_directory(folder / "a;b");
  std::ofstream(folder / "a;b" / "KAZEMIRO.exe") << "MZ";
  EXPECT_FALSE(find_program("KAZEMIRO.exe", {}, utf8_string(folder / "a;b")).file);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru::console
