// A fault in the Windows edition's test build under wine: the system's message box, found by
// its caption and read through Win32 as a user sees it, captured and closed by Enter; the exit
// code and the six values under HKEY_CURRENT_USER\Software\kuimaru. Headless: the line on
// standard error and the values. A second fault while the box is up shows no second box.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/fault.hpp"
#include "console/screen.hpp"
#include "tests/support/fault_box.hpp"
#include "tests/support/fault_cases.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"
#include "tests/windows/wine_prefix.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;
using testing::FaultCase;

// The codes Windows gives the faults: an access violation, and the C++ runtime's throw.
constexpr std::uint32_t access_violation = 0xC0000005;
constexpr std::uint32_t cpp_exception = 0x20474343;

std::uint32_t code_of(const FaultCase& fault) {
  return fault.name == std::string("exception") ? cpp_exception : access_violation;
}

class WineFault : public testing::XDisplayTest {
 protected:
  static void SetUpTestSuite() {
    XDisplayTest::SetUpTestSuite();
    prefix_ = testing::fresh_folder("wine-fault-prefix");
    prefix_failure_ = testing::make_wine_prefix(prefix_);
    // Wine's message box font has no Japanese: the glyphs that kuimaru draws with stand in.
    const testing::Ran linked = testing::run(
        {KUIMARU_WINE, "reg", "add",
         "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", "/v",
         "Tahoma", "/t", "REG_MULTI_SZ", "/d", "unifont_jp.otf,Unifont-JP", "/f"});
    if (linked.status != 0)
      prefix_failure_ += "reg could not link a Japanese font: " + linked.output;
  }
  static void TearDownTestSuite() {
    testing::end_wine_server();
    fs::remove_all(prefix_);
    XDisplayTest::TearDownTestSuite();
  }

  void SetUp() override {
    XDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(prefix_failure_, "");
    folder_ = fs::canonical(
        testing::fresh_folder(std::string("wine-fault-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::copy_file(KUIMARU_WINDOWS_FAULT_PROGRAM, folder_ / "fault_program.exe");
    // Every case begins with no record.
    testing::run({KUIMARU_WINE, "reg", "delete", "HKCU\\Software\\kuimaru", "/f"});
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  // Starts the test build with the case's script in the test's folder, headless or in its
  // window at scale 1.
  std::unique_ptr<testing::Process> start(const FaultCase& fault, bool headless) {
    std::ofstream(folder_ / "script") << fault.script;
    std::vector<std::string> command{"env",        std::string("KUIMARU_TEST_FAULT=") + fault.name,
                                     KUIMARU_WINE, (folder_ / "fault_program.exe").string(),
                                     "--script",   "script"};
    if (headless) {
      command.emplace_back("--headless");
    } else {
      command.insert(command.end(), {"--scale", "1"});
    }
    return std::make_unique<testing::Process>(command,
                                              testing::ProcessOptions{folder_, folder_ / "log"});
  }

  // The boxes on the screen: captioned with the window's title, above the others.
  static bool is_box(const testing::TopWindow& window) { return window.above; }

  // What the box shows, read through Win32 by the box reader under the same wine.
  static std::vector<std::string> read_box() {
    const testing::Ran read = testing::run({KUIMARU_WINE, KUIMARU_BOX_READER});
    std::vector<std::string> lines;
    std::istringstream in(read.output);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The six values under the program's key, as KEY=value lines with the numbers in decimal:
  // exported by reg into the test's folder, where the text is UTF-16 whatever wine's code page.
  // The statement and the code are stored as numbers (DWORDs), the others as strings.
  std::string registry_record() const {
    const fs::path exported = folder_ / "record.reg";
    fs::remove(exported);
    testing::run({KUIMARU_WINE, "reg", "export", "HKCU\\Software\\kuimaru", exported.string()});
    std::istringstream in(utf8_of_utf16(testing::file_text(exported)));
    std::string record;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto equals = line.find("\"=");
      if (!line.starts_with('"') || equals == std::string::npos) continue;
      const std::string name = line.substr(1, equals - 1);
      std::string value = line.substr(equals + 2);
      EXPECT_EQ(value.starts_with("dword:"), name == "XLINE" || name == "XCODE") << line;
      if (value.starts_with("dword:")) {
        value = std::to_string(std::stoul(value.substr(6), nullptr, 16));
      } else if (value.size() >= 2 && value.starts_with('"') && value.ends_with('"')) {
        value = value.substr(1, value.size() - 2);
      }
      record += name + "=" + value + "\n";
    }
    return record;
  }

  // UTF-16LE text, its byte order mark first, as UTF-8.
  static std::string utf8_of_utf16(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      std::uint32_t unit = static_cast<unsigned char>(bytes[i]) |
                           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]))
                               << 8;
      if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
        const std::uint32_t low =
            static_cast<unsigned char>(bytes[i + 2]) |
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 8;
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      if (unit < 0x80) {
        text += static_cast<char>(unit);
      } else if (unit < 0x800) {
        text += {static_cast<char>(0xC0 | unit >> 6), static_cast<char>(0x80 | (unit & 0x3F))};
      } else if (unit < 0x10000) {
        text += {static_cast<char>(0xE0 | unit >> 12), static_cast<char>(0x80 | (unit >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (unit & 0x3F))};
      } else {
        text +=
            {static_cast<char>(0xF0 | unit >> 18), static_cast<char>(0x80 | (unit >> 12 & 0x3F)),
             static_cast<char>(0x80 | (unit >> 6 & 0x3F)), static_cast<char>(0x80 | (unit & 0x3F))};
      }
    }
    return text;
  }

  std::string output() const { return testing::file_text(folder_ / "log"); }

  fs::path folder_;

 private:
  static inline fs::path prefix_;
  static inline std::string prefix_failure_;
};

TEST_F(WineFault, ShowsTheSystemsBoxUntilEnterThenEndsWithTheRecord) {
  for (const FaultCase& fault :
       {testing::transition_fault(), testing::escaped_exception(), testing::start_up_fault()}) {
    SCOPED_TRACE(fault.name);
    const auto program = start(fault, false);
    ASSERT_TRUE(program->started()) << program->failure();
    const std::string box = testing::the_window_captioned(console::fault_box_caption, is_box);
    ASSERT_FALSE(box.empty()) << output();
    EXPECT_EQ(read_box(), (std::vector<std::string>{"text=" + console::fault_box_text(fault.fault),
                                                    "button=OK", "icon", "topmost"}));
    const testing::Capture shown = testing::capture_window(box);
    console::write_png(folder_ / (std::string(fault.name) + ".png"), shown);
    EXPECT_EQ(program->wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
        << "the program ended with the box up";
    ASSERT_EQ(testing::press_keys(box, {"Return"}), "");
    EXPECT_EQ(program->wait_for_exit(), console::exit_after_fault) << output();
    EXPECT_TRUE(testing::windows_captioned(console::fault_box_caption, is_box).empty());
    testing::expect_fault_record(registry_record(), fault, "Windows window", code_of(fault),
                                 KUIMARU_VERSION);
  }
}

TEST_F(WineFault, HeadlessSaysTheBoxsTextAndLeavesTheRecord) {
  for (const FaultCase& fault :
       {testing::transition_fault(), testing::escaped_exception(), testing::start_up_fault()}) {
    SCOPED_TRACE(fault.name);
    const auto program = start(fault, true);
    EXPECT_EQ(program->wait_for_exit(), console::exit_after_fault) << output();
    EXPECT_EQ(output(), "kuimaru: " + console::fault_box_text(fault.fault) + "\n");
    testing::expect_fault_record(registry_record(), fault, "Windows headless", code_of(fault),
                                 KUIMARU_VERSION);
  }
}

// The run that shows the box faults again, on another thread, while the box is up: the box
// stays the only one, Enter still closes it, and the record is the first fault's.
TEST_F(WineFault, ASecondFaultWhileTheBoxIsUpShowsNoSecondBox) {
  const FaultCase fault = testing::transition_fault("second");
  const auto program = start(fault, false);
  ASSERT_TRUE(program->started()) << program->failure();
  const std::string box = testing::the_window_captioned(console::fault_box_caption, is_box);
  ASSERT_FALSE(box.empty()) << output();
  testing::fault_again_while_the_box_is_up(folder_, box, is_box);
  if (HasFatalFailure()) return;
  EXPECT_EQ(program->wait_for_exit(std::chrono::milliseconds(0)), std::nullopt)
      << "the second fault ended the program";
  ASSERT_EQ(testing::press_keys(box, {"Return"}), "");
  EXPECT_EQ(program->wait_for_exit(), console::exit_after_fault) << output();
  testing::expect_fault_record(registry_record(), fault, "Windows window", access_violation,
                               KUIMARU_VERSION);
}

}  // namespace
}  // namespace kuimaru
