// Prints a table of the conversions of reals that the trace and the options use: the shortest
// text of floats and doubles (chosen values, powers of two, and a sweep over bit patterns),
// and the reading of texts in the general format. node-parity compares the web build's table
// with the one of the desktop editions' library.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Prints one value on its own line as the fewest digits that read back to the same value. With no
// format given, to_chars takes the shorter of fixed and scientific notation: 449.5 stays "449.5",
// 1e21 becomes "1e+21".
template <typename Real>
void print_text(Real value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null, so the length is passed to printf.
  std::printf("%.*s\n", static_cast<int>(result.ptr - text), text);
}

// One row per reading: the quoted text, the outcome, how many characters were consumed, and the
// value. "12abc" as a double gives ok, 2 and 12.
template <typename Real>
void print_reading(const char* text) {
  // from_chars leaves the value alone when it fails, so a refused text such as "+5" ends its row
  // with -1.
  Real value = -1;
  const auto result = std::from_chars(text, text + std::strlen(text), value);
  std::printf("\"%s\" %s %d ", text,
              result.ec == std::errc{}                      ? "ok"
              : result.ec == std::errc::invalid_argument    ? "invalid"
              : result.ec == std::errc::result_out_of_range ? "out-of-range"
                                                            : "other",
              static_cast<int>(result.ptr - text));
  print_text(value);
}

// Copies the bytes rather than casting a pointer, which would break the aliasing rules. Bits must
// be at least as wide as Real.
template <typename Real, typename Bits>
Real from_bits(Bits bits) {
  Real value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

template <typename Real>
void print_chosen() {
  using limits = std::numeric_limits<Real>;
  for (const Real value :
       {Real(0), -Real(0), Real(449.5), Real(0.1), Real(1) / 3, Real(1e-7), Real(1e21),
        Real(123456789), Real(1e16), Real(1e-5), limits::max(), limits::min(), limits::denorm_min(),
        limits::lowest(), limits::epsilon(), limits::infinity(), -limits::infinity()}) {
    print_text(value);
  }
  // Powers from 2^0 to 2^79 with their reciprocals, all exact in float as in double.
  Real power = 1;
  for (int i = 0; i < 80; ++i, power *= 2) {
    print_text(power);
    print_text(1 / power);
  }
}

}  // namespace

int main() {
  print_chosen<float>();
  print_chosen<double>();
  // A fixed, nonzero seed: each run sweeps the same patterns, and the xorshift steps below would
  // never leave zero.
  std::uint64_t state = 88172645463325252u;
  for (int i = 0; i < 60000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The float takes the low 32 bits of the state, the double all 64.
    const float f = from_bits<float>(static_cast<std::uint32_t>(state));
    const double d = from_bits<double>(state);
    // A NaN differs from itself, so NaN patterns print no row; infinities do.
    if (f == f) print_text(f);
    if (d == d) print_text(d);
  }
  for (const char* text : {"0",
                           "449.5",
                           "-0",
                           "1e3",
                           "1E-3",
                           ".5",
                           "5.",
                           ".",
                           "",
                           "-",
                           "+5",
                           " 5",
                           "5 ",
                           "0x10",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "1e-310",
                           "4.9e-324",
                           "2.4e-324",
                           "inf",
                           "-inf",
                           "INF",
                           "infinity",
                           "infinit",
                           "nan",
                           "NaN",
                           "nan(123)",
                           "nan(",
                           "12abc",
                           "1e",
                           "1e+",
                           "1e+5x",
                           "e5",
                           "00012.50",
                           "3.4028235e38",
                           "3.4028236e38",
                           "1e-46",
                           "1.17549435e-38",
                           "60000.0000001",
                           "0.30000000000000004",
                           "123456789012345678901234567890"}) {
    // Each text is read in both widths because their ranges differ: 1e-46 is out of range for a
    // float, but an ordinary double.
    print_reading<float>(text);
    print_reading<double>(text);
  }
}
