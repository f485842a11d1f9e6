// The conversions of reals that the web build's C++ library lacks (compat/charconv), giving
// the texts and values of the desktop editions' library: the shortest round trip, fixed or
// scientific whichever is shorter (fixed on a tie), and the general format's reading, where
// a value that overflows to infinity or underflows to zero is out of range.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

// A finite value other than zero as its decimal digits (no trailing zeros) and the exponent
// of the first digit: value = d.ddd x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

template <typename Real>
Real read_back(const char* text) {
  if constexpr (std::is_same_v<Real, float>) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

Decimal without_trailing_zeros(Decimal decimal) {
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

// "d.ddde[+-]x" as printf's %e writes it, without a sign.
Decimal as_decimal(const char* scientific) {
  Decimal decimal;
  const char* e = std::strchr(scientific, 'e');
  for (const char* c = scientific; c < e; ++c) {
    if (*c != '.') decimal.digits += *c;
  }
  decimal.exponent = std::atoi(e + 1);
  return decimal;
}

// The scientific form: the first digit, the others after a point, the exponent with a sign
// and at least two digits.
std::string exponent_text(const Decimal& d) {
  char text[64];
  std::snprintf(text, sizeof text, "%c%s%se%c%02d", d.digits[0], d.digits.size() > 1 ? "." : "",
                d.digits.c_str() + 1, d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return text;
}

// The digits one unit of the last digit up or down, as many of them; none where that needs
// another digit or loses the first.
std::string neighbour(std::string digits, int step) {
  for (auto i = digits.size(); i-- > 0;) {
    const int digit = digits[i] - '0' + step;
    if (digit >= 0 && digit <= 9) {
      digits[i] = static_cast<char>('0' + digit);
      return digits[0] == '0' ? std::string() : digits;
    }
    digits[i] = step > 0 ? '0' : '9';
  }
  return {};
}

// The fewest digits that read back as `value` (finite, above zero); of those that do, the
// nearest to it. The nearest decimal of a given length may miss where the neighbouring values
// lie unevenly (at a power of two), so its neighbours of that length are tried too.
template <typename Real>
Decimal shortest(Real value) {
  constexpr int most = std::numeric_limits<Real>::max_digits10;
  for (int length = 1;; ++length) {
    char nearest[64];
    std::snprintf(nearest, sizeof nearest, "%.*e", length - 1, static_cast<double>(value));
    const Decimal found = as_decimal(nearest);
    if (length == most || read_back<Real>(nearest) == value) return without_trailing_zeros(found);
    for (const int step : {-1, 1}) {
      const Decimal other{neighbour(found.digits, step), found.exponent};
      if (!other.digits.empty() && read_back<Real>(exponent_text(other).c_str()) == value) {
        return without_trailing_zeros(other);
      }
    }
  }
}

// The fixed form: the shortest digits around the point; a whole number with all its digits,
// as printf's %.0f writes it, for the zeros after the shortest digits would not be its own.
std::string fixed_text(const Decimal& d, double value) {
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  if (count - 1 <= d.exponent) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  return d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
         d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
}

template <typename Real>
std::string shortest_text(Real value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const Decimal decimal = shortest(std::fabs(value));
  const std::string fixed = fixed_text(decimal, std::fabs(static_cast<double>(value)));
  const std::string scientific = exponent_text(decimal);
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size())
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

bool starts_with_word(const char* first, const char* last, const char* word) {
  const auto length = static_cast<std::ptrdiff_t>(std::strlen(word));
  if (last - first < length) return false;
  for (std::ptrdiff_t i = 0; i < length; ++i) {
    if ((first[i] | 0x20) != word[i]) return false;
  }
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The general format: an optional minus, then "inf", "infinity", "nan", "nan(...)", or digits
// with an optional point and an optional exponent. Hexadecimal and a plus sign are not read.
template <typename Real>
std::from_chars_result read(const char* first, const char* last, Real& value) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  const char* special_end = nullptr;
  if (starts_with_word(p, last, "infinity")) {
    special_end = p + 8;
  } else if (starts_with_word(p, last, "inf")) {
    special_end = p + 3;
  } else if (starts_with_word(p, last, "nan")) {
    special_end = p + 3;
    const char* q = special_end;
    if (q < last && *q == '(') {
      for (++q;
           q < last && (is_digit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_');)
        ++q;
      if (q < last && *q == ')') special_end = q + 1;
    }
  }
  if (special_end) {
    const bool negative = *first == '-';
    const bool infinite = (p[0] | 0x20) == 'i';
    value =
        infinite ? std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::quiet_NaN();
    if (negative) value = -value;
    return {special_end, std::errc{}};
  }
  bool nonzero = false, any_digit = false;
  for (; p < last && is_digit(*p); ++p) {
    any_digit = true;
    nonzero = nonzero || *p != '0';
  }
  if (p < last && *p == '.') {
    for (++p; p < last && is_digit(*p); ++p) {
      any_digit = true;
      nonzero = nonzero || *p != '0';
    }
  }
  if (!any_digit) return {first, std::errc::invalid_argument};
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q < last && is_digit(*q)) {
      while (q < last && is_digit(*q)) ++q;
      p = q;
    }
  }
  const std::string text(first, p);
  const Real read_value = read_back<Real>(text.c_str());
  if (std::isinf(read_value) || (read_value == 0 && nonzero))
    return {p, std::errc::result_out_of_range};
  value = read_value;
  return {p, std::errc{}};
}

template <typename Real>
std::from_chars_result read_general(const char* first, const char* last, Real& value,
                                    std::chars_format format) {
  if (format != std::chars_format::general) return {first, std::errc::invalid_argument};
  return read(first, last, value);
}

}  // namespace

namespace std {

to_chars_result to_chars(char* first, char* last, float value) {
  return put(first, last, shortest_text(value));
}

to_chars_result to_chars(char* first, char* last, double value) {
  return put(first, last, shortest_text(value));
}

from_chars_result from_chars(const char* first, const char* last, float& value,
                             chars_format format) {
  return read_general(first, last, value, format);
}

from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format) {
  return read_general(first, last, value, format);
}

}  // namespace std
