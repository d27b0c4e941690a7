/*
 * Pins the knight and bishop stages on positions with few pieces, so that square values, outposts,
 * traps and tropism can be told apart. Scores are from White's view, which makes a bad Black piece
 * count as a plus. Tropism needs attacking potential, so the tests for it add a queen and a rook.
 */
#include "eval/minors.h"

#include <gtest/gtest.h>

#include "stage_fixture.h"

namespace {

// The divisions drop the remainder before the subtraction: 2 - 9 / 5 is 2 - 1 = +1, so the a1
// knight scores -60 + 1 = -59. An uncontested outpost is raised by a quarter, 24 to 30.
TEST(MinorsTest, KnightSquareEdgeAndOutpost) {
  const StageCase cases[] = {
      {"6k1/8/8/8/8/8/8/N3K3 w - -", -59, "a1: -60, m = 2, p = 0, k = 3: 2 - 9 / 5 = +1"},
      {"6k1/1p6/8/8/8/8/8/N3K3 w - -", -61, "a Black pawn on files a-d: 2 - 18 / 5 = -1"},
      {"3k4/1p6/8/8/8/8/8/N3K3 w - -", -60, "the Black king on d8 makes k = 2: 2 - 12 / 5 = 0"},
      {"1k6/6p1/8/8/7N/8/8/4K3 w - -", -29, "h4: -30, m = 4, one pawn on e-h, king on a-d: 2 - 6 / 5 = +1"},
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - -", 30, "e5 outpost defended by d4, no Black minor: 24 x 5 / 4"},
      {"2b1k3/8/8/4N3/3P4/8/8/4K3 w - -", 30, "a light-squared Black bishop cannot contest e5"},
      {"4kb2/8/8/4N3/3P4/8/8/4K3 w - -", 24, "a dark-squared Black bishop can"},
      {"n3k3/8/8/4N3/3P4/8/8/4K3 w - -", 85, "any Black knight: 24; the Black a8 knight scores -61"},
      {"4k3/5p2/8/4N3/3P4/8/8/4K3 w - -", 0, "a Black pawn on f7 can chase it: no outpost"},
      {"4k3/8/8/4N3/8/8/8/4K3 w - -", 0, "not defended by a pawn: no outpost"},
      {"4k3/8/8/N7/1P6/8/8/4K3 w - -", -28, "a5 is an edge square: -30, m = 4, p = 0: +2, never an outpost"},
      {"4k3/8/3p4/4n3/8/8/8/4K3 b - -", -25, "Black mirrored: e5 reads Black's e5 (White's e4), 20 x 5 / 4"},
  };
  for (const StageCase& c : cases) {
    SearchRecord* record = PreparedStage(c.fen);
    EXPECT_EQ(ScoreKnights(record), c.expected) << c.why << ": " << c.fen;
    EXPECT_EQ(record->tropism[kWhite], 0) << "no attacking potential, no tropism: " << c.fen;
  }
}

TEST(MinorsTest, KnightTropismWithAttackingPotential) {
  // Queen and rook give White 17 units: f5 is 3 from g8: 7 - 6 = +1 and row value 2.
  SearchRecord* record = PreparedStage("6k1/8/8/5N2/8/8/8/R2QK3 w - -");
  // The closeness bonus of +1 goes into the score, while the separate row value 2 goes into
  // White's tropism counter.
  EXPECT_EQ(ScoreKnights(record), -2 + 1);
  EXPECT_EQ(record->tropism[kWhite], 2);
  EXPECT_EQ(record->tropism[kBlack], 0);
}

TEST(MinorsTest, TrappedBishops) {
  const StageCase cases[] = {
      {"4k3/B7/1p6/8/8/8/8/4K3 w - -", -174, "a7 shut in by b6"},
      {"1B2k3/2p5/8/8/8/8/8/4K3 w - -", -174, "b8 shut in by c7"},
      {"4k2B/8/6p1/8/8/8/8/4K3 w - -", 0, "h8 is not a trap square"},
      {"4k3/B7/8/8/8/8/8/4K3 w - -", 0, "a7 without the b6 pawn"},
      {"4k3/8/8/8/8/6P1/7b/4K3 w - -", 174, "a Black bishop on h2 shut in by g3"},
      {"4k3/8/8/8/8/8/5P2/4K1b1 w - -", 174, "a Black bishop on g1 shut in by f2"},
  };
  // The same 174 is subtracted for a trapped White bishop and added for a Black one.
  for (const StageCase& c : cases) EXPECT_EQ(ScoreBishops(PreparedStage(c.fen)), c.expected) << c.why << ": " << c.fen;
}

TEST(MinorsTest, BishopTropismSeesThroughItsOwnQueen) {
  // c4 behind the queen on d5 aims at f7, beside the king: d = 1.
  SearchRecord* record = PreparedStage("6k1/8/8/3Q4/2B5/8/8/R3K3 b - -");
  // At distance 1 the bonus is 7 - 2 * 1 = 5.
  EXPECT_EQ(ScoreBishops(record), 5);
  EXPECT_EQ(record->tropism[kWhite], 2);
  // Behind a White knight on d5 it sees nothing near the king: distance 4.
  record = PreparedStage("6k1/8/8/3N4/2B5/8/8/R2QK3 w - -");
  // The score falls to -1, but the row value for this distance is 0, so the tropism counter is not
  // lowered.
  EXPECT_EQ(ScoreBishops(record), 7 - 2 * 4);
  EXPECT_EQ(record->tropism[kWhite], 0);
}

}  // namespace
