// The test-suite answer test: listed moves, moves to avoid, and the empty
// list outside a test run.
#include <gtest/gtest.h>

#include "control/solution.h"

namespace {

// Squares count from a1 = 0 along the ranks, so e2 is 12 and e4 is 28.
constexpr Move kE4 = MakeMove(12, 28, kPawn);
constexpr Move kD4 = MakeMove(11, 27, kPawn);
constexpr Move kNf3 = MakeMove(6, 21, kKnight);

// `listed` only refers to its array, which lives as long as the `cases` variable; a copy kept
// longer would dangle.
struct SolutionCase {
  const char* name;
  int avoid;
  std::initializer_list<Move> listed;
  Move played;
  bool answers;
};

class SolutionTest : public ::testing::Test {
 protected:
  // Clearing the count is enough to empty the list, whatever solution_moves still holds.
  void TearDown() override {
    solution_count = 0;
    solution_avoid = 0;
  }
};

TEST_F(SolutionTest, AnswersByTheListAndItsSense) {
  const SolutionCase cases[] = {
      {"outside a test run", 0, {}, kE4, false},
      {"empty list to avoid", 1, {}, kE4, true},
      {"the listed move", 0, {kE4}, kE4, true},
      {"another move", 0, {kE4}, kD4, false},
      {"one of several", 0, {kE4, kD4, kNf3}, kNf3, true},
      {"a move to avoid", 1, {kE4, kD4}, kD4, false},
      {"anything but the moves to avoid", 1, {kE4, kD4}, kNf3, true},
  };
  // The answer is true when being listed differs from `avoid`: d4 listed with avoid 1 gives false,
  // Nf3 unlisted gives true.
  for (const SolutionCase& c : cases) {
    solution_avoid = c.avoid;
    solution_count = 0;
    for (Move m : c.listed) solution_moves[solution_count++] = m;
    EXPECT_EQ(MatchesSolution(c.played), c.answers) << c.name;
  }
}

TEST_F(SolutionTest, CountBeyondTheListReadsOnlyTheList) {
  for (Move& m : solution_moves) m = kD4;
  // Only the last slot holds e4, so finding it proves the whole list is searched. Nf3 is in no
  // slot, so that search must end by itself.
  solution_moves[kMaxSolutionMoves - 1] = kE4;
  solution_count = 1000;
  EXPECT_TRUE(MatchesSolution(kE4));
  EXPECT_FALSE(MatchesSolution(kNf3));
}

}  // namespace
