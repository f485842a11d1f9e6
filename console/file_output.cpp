#include "console/file_output.hpp"

#include <cstddef>
#include <random>
#include <string_view>

#include "console/file_output_platform.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {

void fail_to_write(const std::string& cause) {
  throw WriteFailure(cause);
}

namespace {
std::string (*suffix_source_for_tests)() = nullptr;
}  // namespace

void set_suffix_source_for_tests(std::string (*source)()) {
  suffix_source_for_tests = source;
}

std::string unguessable_suffix() {
  if (suffix_source_for_tests) return suffix_source_for_tests();
  static constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string suffix(12, ' ');
  for (char& letter : suffix) letter = letters[pick(device)];
  return suffix;
}

void write_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes) {
  try {
    replace_whole_file(file, bytes);
  } catch (const WriteFailure& failure) {
    throw std::runtime_error("cannot write " + utf8_string(file) + ": " + failure.what());
  }
}

}  // namespace kuimaru::console
