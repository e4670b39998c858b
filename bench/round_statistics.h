// Figures over the rounds of a benchmark.

#ifndef TAVIK2CSV_BENCH_ROUND_STATISTICS_H_
#define TAVIK2CSV_BENCH_ROUND_STATISTICS_H_

#include <vector>

struct Spread {
  double lowerQuartile;
  double median;
  double upperQuartile;
};

// The quartiles and median of `values` (not empty), each interpolated
// between the two nearest values: the median of an even count is the mean
// of the middle two.
Spread spreadOf(std::vector<double> values);

// The time of each round divided by the reference's time in the same
// round. Both hold one time per round, in round order.
std::vector<double> roundRatios(const std::vector<double>& times,
                                const std::vector<double>& referenceTimes);

#endif  // TAVIK2CSV_BENCH_ROUND_STATISTICS_H_
