#pragma once

// The probe's figures as the performance page shows them: spreads of repeated measurements,
// the tables that list them, and the rows of the page's summary, each figure beside its
// baseline.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kuimaru::figures {

// A measurement that cannot be made: the probe ends with it.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Spread {
  double median = 0, min = 0, p90 = 0, max = 0;
  std::size_t count = 0;
};

// Nearest-rank percentiles; the median of an even count is the mean of the middle two.
Spread spread_of(std::vector<double> values);

std::string fixed(double value, int decimals);

// How a quantity is printed: its decimals and unit.
struct Unit {
  std::string name;
  int decimals;
  std::string operator()(double value) const;
};
extern const Unit ms, fine_ms, kib, count, millions, bytes, percent;

// "median (min to max)", the spread the summary gives.
std::string median_and_range(const Spread& spread, const Unit& unit);

// Measured quantities, one row each: median, min, p90 and max over their samples.
class SpreadTable {
 public:
  explicit SpreadTable(std::string samples) : samples_(std::move(samples)) {}
  Spread add(const std::string& what, const std::vector<double>& values, const Unit& unit);
  void print() const;

 private:
  std::string samples_;
  std::ostringstream rows_;
  std::size_t count_ = 0;
};

// A figure of the summary: what was measured, its baseline measured in the same run, their
// ratio, and the goal for that ratio (at most `most` times the baseline), or no goal.
struct Figure {
  std::string name;
  std::string measured;
  std::string baseline = "-";
  std::optional<double> ratio = std::nullopt;
  std::optional<double> most = std::nullopt;
  std::string goal = "-";  // the goal in words, where it is not a ratio
  std::optional<bool> met = std::nullopt;
};

// The rows of the page's summary, appended to the file that --summary names.
class Summary {
 public:
  explicit Summary(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}
  void add(const Figure& figure) const;
  // A figure whose ratio to its baseline has a goal: at most `most` times.
  void add_ratio(const std::string& name, const Spread& measured, const Spread& baseline,
                 const std::string& baseline_name, const Unit& unit,
                 std::optional<double> most) const;

 private:
  std::optional<std::filesystem::path> file_;
};

}  // namespace kuimaru::figures
