#pragma once

// The error box of a fault on the tests' X server, as the window tests see it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/fault.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/x_display.hpp"

namespace kuimaru::testing {

// While `box` is up, lets the test build that runs in `folder` fault again (the case "second"
// of support/fault_program.cpp), waits for that fault and a while after it, however long its
// handling takes, and checks that `box` is still the only box that `is_box` finds.
inline void fault_again_while_the_box_is_up(const std::filesystem::path& folder,
                                            const std::string& box,
                                            bool (*is_box)(const TopWindow&)) {
  std::ofstream(folder / "box-seen") << "the test has found the box\n";
  ASSERT_TRUE(wait_for_file(folder / "second-fault"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(windows_captioned(console::fault_box_caption, is_box), std::vector<std::string>{box});
}

}  // namespace kuimaru::testing
