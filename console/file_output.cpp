/*
 * Puts the checks and error wording that the platforms share around replace_whole_file, which does
 * the writing. write_whole_file first compares the path with the kept file, then hands over the
 * bytes. A WriteFailure from either step carries only the cause and leaves as a FileWriteError
 * that also names the file. The kept file and the test's suffix source are state of the whole
 * process.
 */
#include "console/file_output.hpp"

#include <cstddef>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "console/file_output_platform.hpp"
#include "console/message.hpp"
#include "console/utf8_path.hpp"

namespace kuimaru::console {
namespace {

struct KeptFile {
  std::filesystem::path file;
  std::string what;
};
std::optional<KeptFile> kept;

// Whether `file` leads to the kept file; then the cause to refuse it with.
std::optional<std::string> kept_file_at(const std::filesystem::path& file) {
  if (!kept) return std::nullopt;
  std::error_code error;
  // equivalent compares what the paths lead to, not their spelling; a path where nothing exists
  // yet gives an error and false, so a new file passes.
  if (!std::filesystem::equivalent(file, kept->file, error)) return std::nullopt;
  return kept->what;
}

}  // namespace

void fail_to_write(const std::string& cause) {
  throw WriteFailure(cause);
}

namespace {
std::string (*suffix_source_for_tests)() = nullptr;
}  // namespace

void set_suffix_source_for_tests(std::string (*source)()) {
  suffix_source_for_tests = source;
}

std::string temporary_name() {
  if (suffix_source_for_tests) return ".kuimaru-" + suffix_source_for_tests() + ".tmp";
  static constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string suffix(12, ' ');
  for (char& letter : suffix) letter = letters[pick(device)];
  return ".kuimaru-" + suffix + ".tmp";
}

void write_whole_file(const std::filesystem::path& file, std::span<const unsigned char> bytes,
                      LinkAtFile link) {
  try {
    if (const auto what = kept_file_at(file)) fail_to_write(*what);
    replace_whole_file(file, bytes, link);
  } catch (const WriteFailure& failure) {
    throw FileWriteError(localized("cannot write %s: %s", {utf8_string(file), failure.what()}));
  }
}

void keep_from_replacement(const std::filesystem::path& file, const std::string& what) {
  // One file is kept at a time: a second call replaces the first.
  kept = KeptFile{file, what};
}

}  // namespace kuimaru::console
