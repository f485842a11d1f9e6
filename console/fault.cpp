/*
 * Words a fault for people and for another run of the program. FaultHandover::fill packs the
 * running statement, mode, address and code into a fixed list of words and a one-line message,
 * using helpers that write to fixed buffers. handed_over_fault reads such a list back into a
 * Fault, which fault_box_text and fault_record then turn into the box's text and the named values.
 * The two directions share the marker, the mode words and the order of the words, so these must
 * change together.
 */
#include "console/fault.hpp"

#include <charconv>
#include <string>

namespace kuimaru::console {
namespace {

// The first word of a handover: no option of the program's.
constexpr const char* handover_marker = "--report-fault";
constexpr const char* window_word = "window";
constexpr const char* headless_word = "headless";

// The box's text around the module and the statement.
constexpr const char* text_before_module = "続行不可能なエラーが発生しました ";
constexpr const char* text_before_statement = " [";
constexpr const char* text_after_statement = "行]";

// A 64-bit address at four bits a digit.
constexpr int address_digits = 16;
constexpr char hex_digits[] = "0123456789abcdef";

// Safe in a signal handler: neither allocates nor calls anything.
void write_decimal(char (&out)[FaultHandover::number_size], std::uint64_t value) {
  // The digits come out last one first, so 120 is gathered as 0, 2, 1 and then turned round. The
  // loop runs at least once, which makes zero "0". The largest value needs 20 digits and the NUL.
  char reversed[FaultHandover::number_size];
  std::size_t length = 0;
  do {
    reversed[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
  out[length] = '\0';
}

// Fills from the right to a fixed width, so small values get leading zeros: 0x1f becomes fourteen
// zeros and "1f".
void write_hex(char (&out)[FaultHandover::number_size], std::uint64_t value) {
  for (int i = address_digits - 1; i >= 0; --i) {
    out[i] = hex_digits[value & 0xF];
    value >>= 4;
  }
  out[address_digits] = '\0';
}

// Appends `text` to the NUL-terminated `line` as far as it has room.
template <std::size_t size>
void append(char (&line)[size], const char* text) {
  // The line must already hold a NUL, or this search runs past its end. Text that does not fit is
  // cut, with the last place kept for the NUL.
  std::size_t end = 0;
  while (line[end] != '\0') ++end;
  while (*text != '\0' && end + 1 < size) line[end++] = *text++;
  line[end] = '\0';
}

template <typename Number>
std::optional<Number> number_in(const std::string& text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be the number: an empty text, "12x", a sign, a "0x" prefix or a value too
  // large for the type gives nothing.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RunningStatement& running_statement() {
  // Constant initialisation means that a first call, even from a signal handler, does not have to
  // construct it.
  static constinit RunningStatement statement;
  return statement;
}

std::string fault_box_text(const Fault& fault) {
  // Module MENU at statement 120 ends the text with "MENU [120行]".
  return text_before_module + (fault.module.empty() ? unknown_module : fault.module) +
         text_before_statement + std::to_string(fault.statement) + text_after_statement;
}

// The statement and the code carry their number beside the text; the address is given as text
// only, with "0x" and all 16 digits.
std::vector<RecordValue> fault_record(const Fault& fault, std::string_view edition,
                                      std::string_view version) {
  char address[FaultHandover::number_size];
  write_hex(address, fault.address);
  const std::string mode(fault.mode == RunMode::Window ? window_word : headless_word);
  return {
      {"XMODL", fault.module.empty() ? unknown_module : fault.module, std::nullopt},
      {"XLINE", std::to_string(fault.statement), fault.statement},
      {"XMODE", std::string(edition) + " " + mode, std::nullopt},
      {"XRTL", std::string(version), std::nullopt},
      {"XADDR", std::string("0x") + address, std::nullopt},
      {"XCODE", std::to_string(fault.code), fault.code},
  };
}

std::string fault_record_text(const std::vector<RecordValue>& record) {
  std::string text;
  // One line for each value in the record's order, such as "XLINE=120".
  for (const auto& value : record) text += std::string(value.name) + "=" + value.text + "\n";
  return text;
}

void FaultHandover::fill(const RunningStatement& statement, RunMode mode, std::uint64_t address,
                         std::uint32_t code) {
  // Null when no module is known: the statement then counts as 0 and the module's word is empty,
  // while the message line names the unknown module itself.
  const char* module = statement.module();
  write_decimal(statement_, module ? statement.number() : 0);
  // Written without "0x", as the reading side accepts bare digits only.
  write_hex(address_, address);
  write_decimal(code_, code);
  words_ = {handover_marker, module ? module : "",
            statement_,      mode == RunMode::Window ? window_word : headless_word,
            address_,        code_};
  // append looks for the NUL, so the line has to be made empty first, also when fill is called
  // again.
  line_[0] = '\0';
  const char* const parts[] = {"kuimaru: ",
                               text_before_module,
                               module ? module : unknown_module,
                               text_before_statement,
                               statement_,
                               text_after_statement,
                               "\n"};
  for (const char* part : parts) append(line_, part);
}

std::optional<Fault> handed_over_fault(const std::vector<std::string>& arguments) {
  // The count is compared first, so the indexing here and below stays within the list.
  if (arguments.size() != FaultHandover::word_count || arguments[0] != handover_marker)
    return std::nullopt;
  const auto statement = number_in<std::uint32_t>(arguments[2], 10);
  const auto address = number_in<std::uint64_t>(arguments[4], 16);
  const auto code = number_in<std::uint32_t>(arguments[5], 10);
  const bool window = arguments[3] == window_word;
  // A single unreadable number or an unknown mode word rejects the whole list; no partly filled
  // Fault is returned.
  if (!statement || !address || !code || (!window && arguments[3] != headless_word))
    return std::nullopt;
  // An empty module is passed on as it is; the box text and the record put the unknown module's
  // name in its place.
  return Fault{arguments[1], *statement, window ? RunMode::Window : RunMode::Headless, *address,
               *code};
}

}  // namespace kuimaru::console
