/*
 * Checks bishop and rook mobility from White's view, including the extra term for a bishop pair,
 * on nearly empty boards where attacked squares can be counted by hand.
 */
#include "eval/mobility.h"

#include <gtest/gtest.h>

#include "stage_fixture.h"

namespace {

// The pair term divides in whole numbers: 484 / 16 + 8 = 38, below the cap of 70, so 6 + 6 + 38 =
// 50.
TEST(MobilityTest, BishopsRooksAndThePairProduct) {
  const StageCase cases[] = {
      {"4k3/8/8/8/8/8/8/B3K3 w - -", 6, "a1 bishop: the long diagonal 2 + 4 + 6 + 10 = 22, less 16"},
      {"4k3/8/8/8/8/8/8/B3K2B w - -", 50, "a pair of 22s: 6 + 6 + min(484 / 16 + 8, 70)"},
      {"4k3/8/8/8/8/8/8/B2BK2B w - -", 37, "a1 22 and d1 14 pair: 6 - 2 + 27; h1 on its own 22 - 16"},
      {"4k3/8/8/8/8/2Q5/8/B3K3 w - -", 9, "through its own queen: 22 and 3 for the queen"},
      {"4k3/8/8/8/8/8/P7/RN2K3 w - -", -9, "a boxed rook: (1 - 16) x 154 / 256 toward zero"},
      {"q3k3/8/8/8/8/8/8/R3K3 w - -", 3, "a1 rook attacks the a8 queen: (4 + 17 - 16) x 154 / 256"},
      {"4k2b/8/8/8/8/8/8/4K3 w - -", -6, "Black's h8 bishop mirrored"},
      {"4k3/8/8/8/8/8/8/1N2K3 w - -", 0, "no bishop, no rook"},
  };
  for (const StageCase& c : cases) EXPECT_EQ(ScoreMobility(PreparedStage(c.fen)), c.expected) << c.why << ": " << c.fen;
}

}  // namespace
