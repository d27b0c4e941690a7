// The arithmetic of book learning: search scores to learn values, the trend
// of the values out of book, the spread over the game's book choices and the
// averaging into a stored value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "book/learn.h"

namespace {

TEST(LearnArithmeticTest, ScoresBecomeLearnValuesByDepthAndRatingClass) {
  const struct {
    int32_t score, depth, difference;
    int32_t expected;
  } cases[] = {
      {150, 12, 0, 45},      // 0.025 * 12 = 0.3
      {150, 12, 200, 22},    // 0.012 * 12 = 0.144: 21.6
      {-80, 25, 450, -304},  // depth 19, class +2: 0.2 * 19 = 3.8
      {100, 10, -199, 25},   // -199 is class 0
      {100, 10, -200, 50},   // -200 is class -1: 0.05
      {100, 10, 1000, 0},    // class +5: nothing for a good value
      {-100, 10, 5000, -350},  // clamped to class +5: 0.35
      {5000, 4, -5000, 600},   // score clamped to 600, class -5: 0.25 * 4
      {100, -3, 0, 0},         // depth clamped to 0
      {10, 2, 0, 0},           // 0.5 rounds to the even 0
      {30, 2, 0, 2},           // 1.5 rounds to the even 2
  };
  for (const auto& t : cases)
    EXPECT_EQ(ScoreToLearnValue(t.score, t.depth, t.difference, t.score < 0), t.expected)
        << t.score << " " << t.depth << " " << t.difference;
}

TEST(LearnArithmeticTest, TrendTakesTheHighestOnlyWhenItComesAfterTheFirstLowest) {
  const int32_t rising[] = {0, 20, 35, -10, 50};
  const int32_t rising_depths[] = {0, 9, 10, 11, 12};
  EXPECT_EQ(ChooseLearnTrend(rising, rising_depths, 4, 0).value, 50);
  EXPECT_EQ(ChooseLearnTrend(rising, rising_depths, 4, 0).depth, 12);

  const int32_t falling[] = {0, 60, 10, -40};
  const int32_t falling_depths[] = {0, 14, 13, 11};
  EXPECT_EQ(ChooseLearnTrend(falling, falling_depths, 3, 0).value, -40);
  EXPECT_EQ(ChooseLearnTrend(falling, falling_depths, 3, 12).depth, 12);  // the argument takes part

  const int32_t equal[] = {0, 7, 7, 7};
  const int32_t equal_depths[] = {0, 5, 15, 9};
  EXPECT_EQ(ChooseLearnTrend(equal, equal_depths, 3, 0).value, 7);
  EXPECT_EQ(ChooseLearnTrend(equal, equal_depths, 3, 0).depth, 15);
}

TEST(LearnArithmeticTest, SharesGrowTowardsTheLastRealChoice) {
  float shares[4];
  const int32_t three[] = {3, 1, 2};
  EXPECT_EQ(LearnShares(three, 3, 0.45f, shares), 2);
  EXPECT_EQ(shares[0], 0.225f);
  EXPECT_EQ(shares[1], 0.225f);
  EXPECT_EQ(shares[2], 0.45f);

  const int32_t four[] = {2, 1, 1, 4};
  EXPECT_EQ(LearnShares(four, 4, 1.0f, shares), 2);
  EXPECT_EQ(std::vector<float>(shares, shares + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));

  const int32_t lonely[] = {0, 1, 2};
  EXPECT_EQ(LearnShares(lonely, 3, 3.0f, shares), 1);
  EXPECT_EQ(std::vector<float>(shares, shares + 3), (std::vector<float>{0.0f, 0.0f, 3.0f}));

  // No real choice: no share is defined, and none is NaN.
  const int32_t forced[] = {1, 1};
  EXPECT_EQ(LearnShares(forced, 2, 3.0f, shares), 0);
  EXPECT_EQ(shares[0], 0.0f);
  EXPECT_EQ(shares[1], 0.0f);
}

TEST(LearnArithmeticTest, AveragingHalvesThePastUnlessNeverLearned) {
  EXPECT_EQ(AverageLearn(0.0f, 0.3f), 0.3f);
  EXPECT_EQ(AverageLearn(0.00005f, 0.3f), 0.3f);  // below 0.0001: never learned
  EXPECT_EQ(AverageLearn(-0.00005f, -0.2f), -0.2f);
  // The float nearest 0.0001 lies just below the double 0.0001, so it too
  // counts as never learned; the next float up is learned.
  EXPECT_EQ(AverageLearn(0.0001f, 0.3f), 0.3f);
  EXPECT_EQ(AverageLearn(-0.0001f, 0.3f), 0.3f);
  const float above = std::nextafter(0.0001f, 1.0f);
  EXPECT_EQ(AverageLearn(above, 0.3f), (0.3f + above) * 0.5f);
  EXPECT_EQ(AverageLearn(0.5f, 0.0f), 0.25f);
  EXPECT_EQ(AverageLearn(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(AverageLearn(0.2f, 0.45f), (0.45f + 0.2f) * 0.5f);
  // A damaged record's value is replaced, so no NaN is written back.
  EXPECT_EQ(AverageLearn(std::numeric_limits<float>::quiet_NaN(), 0.3f), 0.3f);
  EXPECT_EQ(AverageLearn(std::numeric_limits<float>::infinity(), -0.3f), -0.3f);
}

}  // namespace
