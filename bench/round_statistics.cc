#include "bench/round_statistics.h"

#include <algorithm>
#include <cstddef>

namespace {

// `sorted` is in ascending order and not empty; 0 <= fraction <= 1.
double quantile(const std::vector<double>& sorted, double fraction) {
  const double position = fraction * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(position);
  if (below + 1 >= sorted.size()) return sorted.back();
  const double weight = position - static_cast<double>(below);
  return sorted[below] + weight * (sorted[below + 1] - sorted[below]);
}

}  // namespace

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {quantile(values, 0.25), quantile(values, 0.5), quantile(values, 0.75)};
}

std::vector<double> roundRatios(const std::vector<double>& times,
                                const std::vector<double>& referenceTimes) {
  std::vector<double> ratios;
  const std::size_t rounds = std::min(times.size(), referenceTimes.size());
  ratios.reserve(rounds);
  for (std::size_t round = 0; round < rounds; ++round) {
    ratios.push_back(times[round] / referenceTimes[round]);
  }
  return ratios;
}
