#include "console/program_start.hpp"
namespace kuimaru::console {
Found find_program(std::string_view, const std::filesystem::path&, std::string_view) {
  return {std::nullopt, "not written yet"};
}
std::optional<std::string> start_program(std::string_view, const std::filesystem::path&,
                                         std::string_view) {
  return "not written yet";
}
std::filesystem::path own_directory() { return {}; }
}  // namespace kuimaru::console
