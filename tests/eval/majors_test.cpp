/*
 * Pins the rook and queen stages on small positions whose amounts can be added up by hand. Both
 * stages return a score from White's view and can also change the tropism counters in the record,
 * so the tests read both results. Rook tropism is expected to stay at zero unless the side has
 * enough pieces for attacking potential.
 */
#include "eval/majors.h"

#include <gtest/gtest.h>

#include "stage_fixture.h"

namespace {

// For open files, their count picks the row and the rook's file the entry: with seven open, b
// gives 13 and f 17. The case with both rooks sums to 47 + 51 = 98.
TEST(MajorsTest, RookFilesPassersAndSeventhRank) {
  const StageCase cases[] = {
      {"4k3/6pp/8/8/8/8/PPP5/3RK3 w - -", 20, "three open files, rook on d: row 3, file d"},
      {"4k3/1ppppppp/8/8/8/8/1PPPPPPP/R3K3 w - -", 20, "one open file, rook on a: row 1, file a"},
      {"4k3/pppppppp/8/8/8/8/PPPPPPP1/4K2R w - -", 10, "no open file: only the half-open bonus"},
      {"4k3/ppp1pppp/8/8/8/8/PPP1PPPP/2R3K1 w - -", 0, "c1 reaches the open d-file along its rank"},
      {"4k3/ppp1pppp/8/8/8/8/PPP1PPPP/RN4K1 w - -", -16, "a1 shut in by the b1 knight: cannot reach d"},
      {"4k3/8/8/4P3/8/8/8/4RK2 w - -", 24, "behind its own passed pawn"},
      {"4R3/6k1/8/8/4p3/8/8/K7 w - -", 34, "behind a Black passer from Black's direction, half-open"},
      {"8/R5k1/8/8/8/8/8/4K3 b - -", 10, "7th without pawns there and the king off its back rank"},
      {"6k1/R7/8/8/8/8/8/4K3 w - -", 34, "7th with the king on its back rank"},
      {"6k1/1R3R1p/8/8/8/8/8/4K3 w - -", 98, "b7 13 + 24 + 10, f7 17 + 24 + 10"},
      {"4k3/8/8/8/8/8/r5PP/6K1 b - -", -34, "a Black rook on its 7th (rank 2) with White pawns there"},
  };
  for (const StageCase& c : cases) {
    SearchRecord* record = PreparedStage(c.fen);
    EXPECT_EQ(ScoreRooks(record), c.expected) << c.why << ": " << c.fen;
    // The OR is zero only when both counters are zero, whatever their signs, so one check covers
    // both sides.
    EXPECT_EQ(record->tropism[kWhite] | record->tropism[kBlack], 0) << c.fen;
  }
}

TEST(MajorsTest, RookTropismSeesThroughItsOwnHeavyPieces) {
  // Two rooks with 16 units: attacking potential. e1 sees up the e-file through
  // the e4 rook to e7, beside the king on f8.
  SearchRecord* record = PreparedStage("5k2/p7/8/8/4R3/8/P7/BN2RK2 w - -");
  // Each: open e-file with seven open files 20, tropism d = 1: +5 and row value 4.
  EXPECT_EQ(ScoreRooks(record), 2 * (20 + 5));
  // The row value 4 from each rook, so e1 was counted at the same distance 1 as e4.
  EXPECT_EQ(record->tropism[kWhite], 8);
}

TEST(MajorsTest, QueenSquareSeventhOffsideAndDefence) {
  struct QueenCase {
    const char* fen;
    int expected;
    int white_tropism, black_tropism;
    const char* why;
  };
  // White's queen also moves Black's counter by its distance from its own king: beside it gives
  // -2, six squares away +1. In the last row the score is 8 + 50 - 1 = 57.
  const QueenCase cases[] = {
      {"6k1/8/8/8/Q7/8/PPPPP3/4K3 w - -", -30, 0, 0, "a4 with five pawns against a king on g8"},
      {"6k1/8/8/8/Q7/8/PPPP4/4K3 w - -", 0, 0, 0, "four pawns: not offside"},
      {"6k1/8/8/8/8/8/8/3QK3 w - -", 0, 0, -2, "next to its own king: Black's tropism -2"},
      {"6k1/R1Q4p/8/8/8/8/8/4K3 w - -", 57, 3, 1,
       "c7 8, rook on the 7th 50, tropism 7 - 8 at distance 4; 6 from its king"},
  };
  for (const QueenCase& c : cases) {
    SearchRecord* record = PreparedStage(c.fen);
    EXPECT_EQ(ScoreQueens(record), c.expected) << c.why << ": " << c.fen;
    EXPECT_EQ(record->tropism[kWhite], c.white_tropism) << c.why;
    EXPECT_EQ(record->tropism[kBlack], c.black_tropism) << c.why;
  }
}

}  // namespace
