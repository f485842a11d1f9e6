/*
 * Reduces lists of measurements to a median, a range and a 90th percentile, and formats them as
 * Markdown table rows. SpreadTable gathers its rows in memory until print sends them to standard
 * output below a header, while Summary appends each row to its file at once.
 */
#include "bench/figures/probe/report.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

namespace kuimaru::figures {

// Takes its own copy, because it sorts the values.
Spread spread_of(std::vector<double> values) {
  if (values.empty()) throw Failure("no measurements");
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // The p90 is a measured value, not an interpolated one: for 25 values ceil(22.5) - 1 picks index
  // 22, the 23rd smallest, and for a single value index 0.
  const auto p90 = values[static_cast<std::size_t>(std::ceil(0.9 * double(n))) - 1];
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), p90, values.back(), n};
}

std::string fixed(double value, int decimals) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

std::string Unit::operator()(double value) const {
  return fixed(value, decimals) + (name.empty() ? "" : " " + name);
}

const Unit ms{"ms", 2};
const Unit fine_ms{"ms", 2};
const Unit kib{"KiB", 0};
const Unit count{"", 0};
const Unit millions{"M", 2};
const Unit bytes{"B", 0};
const Unit percent{"%", 2};

std::string median_and_range(const Spread& spread, const Unit& unit) {
  return unit(spread.median) + " (" + unit(spread.min) + " to " + unit(spread.max) + ")";
}

Spread SpreadTable::add(const std::string& what, const std::vector<double>& values,
                        const Unit& unit) {
  const Spread spread = spread_of(values);
  rows_ << "| " << what << " | " << unit(spread.median) << " | " << unit(spread.min) << " | "
        << unit(spread.p90) << " | " << unit(spread.max) << " |\n";
  // The header shows one count for the whole table, that of the row added last, so rows should
  // have equally many values.
  count_ = spread.count;
  return spread;
}

void SpreadTable::print() const {
  std::cout << "| " << count_ << " " << samples_ << " | median | min | p90 | max |\n"
            << "|---|--:|--:|--:|--:|\n"
            << rows_.str() << "\n";
}

void Summary::add(const Figure& figure) const {
  // Without a summary file the call does nothing, so callers need not check.
  if (!file_) return;
  std::ofstream out(*file_, std::ios::app);
  const std::string goal = figure.most ? "at most " + fixed(*figure.most, 1) + " ×" : figure.goal;
  // With both a limit and a ratio the verdict is computed here and figure.met is ignored. It uses
  // the unrounded ratio: 1.504 against 1.5 prints as "1.50 ×" and is still not met.
  const std::optional<bool> met =
      figure.most && figure.ratio ? std::optional<bool>(*figure.ratio <= *figure.most) : figure.met;
  out << "| " << figure.name << " | " << figure.measured << " | " << figure.baseline << " | "
      << (figure.ratio ? fixed(*figure.ratio, 2) + " ×" : "-") << " | " << goal << " | "
      << (met ? (*met ? "met" : "**not met**") : "-") << " |\n";
}

void Summary::add_ratio(const std::string& name, const Spread& measured, const Spread& baseline,
                        const std::string& baseline_name, const Unit& unit,
                        std::optional<double> most) const {
  // The ratio is median over median: 30 ms against a baseline of 20 ms gives 1.5.
  add({name, median_and_range(measured, unit),
       baseline_name + ": " + median_and_range(baseline, unit), measured.median / baseline.median,
       most});
}

}  // namespace kuimaru::figures
