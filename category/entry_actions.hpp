#pragma once

// What the entries of a category menu do: flash their row, close, or start the area program.

#include <string_view>

#include "console/operation.hpp"

namespace kuimaru::category {

// The program that the coordinate-area entry starts in place of this one.
inline constexpr std::string_view started_program = "KAZEMIRO.exe";

// The row flash of entry `entry` (from 1) of category k.
console::Operations row_flash(int k, int entry);

// The closing screen, ending in the halt.
console::Operations closing_screen();

// What the category menu shows when the area program could not be started.
console::Operations start_failure_notice();

}  // namespace kuimaru::category
