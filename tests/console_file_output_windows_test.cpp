// The whole-file writer on Windows: what a replaced file keeps, and what it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "console/file_output.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

std::string write_error(const fs::path& file, const std::string& text) {
  const std::vector<unsigned char> bytes(text.begin(), text.end());
  try {
    console::write_whole_file(file, bytes);
  } catch (const console::FileWriteError& error) {
    return error.what();
  }
  return "";
}

std::set<fs::path> names_in(const fs::path& folder) {
  std::set<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool read_only(const fs::path& file) {
  return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// A read-only file is replaced and stays read-only; a writable one stays writable.
TEST(WindowsFileOutput, AReplacedFileKeepsItsReadOnlyAttribute) {
  const fs::path folder = testing::fresh_folder("windows-read-only");
  for (const bool locked : {true, false}) {
    const fs::path file = folder / (locked ? "locked.png" : "open.png");
    std::ofstream(file) << "old";
    if (locked) fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(write_error(file, "new"), "") << file;
    EXPECT_EQ(testing::file_text(file), "new") << file;
    EXPECT_EQ(read_only(file), locked) << file;
  }
  EXPECT_EQ(names_in(folder), (std::set<fs::path>{"locked.png", "open.png"}));
  for (const auto& name : names_in(folder))
    fs::permissions(folder / name, fs::perms::owner_write, fs::perm_options::add);
  fs::remove_all(folder);
}

// The kept file (the trace's) is refused, by either spelling of its name; others are not.
TEST(WindowsFileOutput, TheKeptFileIsRefused) {
  const fs::path folder = testing::fresh_folder("windows-kept");
  std::ofstream(folder / "trace", std::ios::binary) << "state Opening\n";
  console::keep_from_replacement(folder / "trace", "the trace's own file");
  for (const fs::path& name : {folder / "trace", folder / "." / "trace"}) {
    EXPECT_EQ(write_error(name, "picture"),
              "cannot write " + name.string() + ": the trace's own file");
  }
  EXPECT_EQ(write_error(folder / "other.png", "picture"), "");
  EXPECT_EQ(testing::file_text(folder / "trace"), "state Opening\n");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kuimaru
