#include "bench/round_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RoundStatisticsTest, QuartilesInterpolateBetweenTheNearestValues) {
  struct Case {
    std::vector<double> values;
    double lowerQuartile;
    double median;
    double upperQuartile;
  };
  const Case cases[] = {
      {{7}, 7, 7, 7},
      {{5, 1, 4, 2, 3}, 2, 3, 4},
      {{4, 3, 2, 1}, 1.75, 2.5, 3.25},
      {{10, 1000, 20}, 15, 20, 510},
      {{2, 2, 2, 9}, 2, 2, 3.75},
  };
  for (const Case& c : cases) {
    const Spread spread = spreadOf(c.values);
    EXPECT_DOUBLE_EQ(spread.lowerQuartile, c.lowerQuartile);
    EXPECT_DOUBLE_EQ(spread.median, c.median);
    EXPECT_DOUBLE_EQ(spread.upperQuartile, c.upperQuartile);
  }
}

// A round on a busy machine slows every program in it: each ratio pairs
// the times of one round. Here it is 2 in two rounds of three, where the
// ratio of the medians would be 1.
TEST(RoundStatisticsTest, RatiosPairTheTimesOfOneRound) {
  const std::vector<double> times = {10, 2, 3};
  const std::vector<double> reference = {5, 1, 3};
  const std::vector<double> ratios = roundRatios(times, reference);
  EXPECT_EQ(ratios, (std::vector<double>{2, 2, 1}));
  EXPECT_DOUBLE_EQ(spreadOf(ratios).median, 2);
}

}  // namespace
