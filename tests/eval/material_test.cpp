// Material with its imbalance adjustments and the bad-trade term.
#include <gtest/gtest.h>

#include "eval/material.h"
#include "eval_fixture.h"

namespace {

struct MaterialCase {
  const char* fen;
  int expected;  // White's view
  const char* why;
};

TEST(EvalMaterialTest, Cases) {
  const MaterialCase cases[] = {
      // 5 + 325 + (2*16 - 16) + 90 (three units to none)
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/1N2K3 w - -", 436, "one knight, sixteen pawns"},
      // 5 + 650 - 27 + 90
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", 718, "two knights, no pawns"},
      // -5 + 500 + 32 + 90
      {"4k3/8/8/8/8/8/8/R3K3 b - -", 617, "a rook without pawns, Black to move"},
      // 5 + 970 + (4 minors + 10 pawns) + knights (4 - 4) + 90
      {"2b1k1n1/ppppp3/8/8/8/8/PPPPP3/1NBQK3 w - -", 1079, "queen with four minors and ten pawns"},
      // 5 + 175 + rook (32 - 4) - knight (4 - 16); two units apart: no bad trade
      {"4k3/p7/8/8/8/8/P7/R3K1n1 w - -", 220, "rook against knight"},
      // 5 + 50 + knight (2 - 16) - rook (32 - 2) + 90
      {"r3k3/p7/8/8/8/8/8/1NB1K3 w - -", 101, "two minors against rook and pawn"},
      // 5 + 30 + 2 rooks * 32; R + 2Q equal: no bad trade although 10 units face 9
      {"3qk3/8/8/8/8/8/8/R3K2R w - -", 99, "two rooks against a queen"},
      // -5 + 650 + 13 + 90
      {"4k3/8/8/8/8/8/8/2B1KB2 b - -", 748, "bishop pair"},
      // Black's knight pair: 5 - 650 - (2*0 - 27) - 90
      {"1n2kn2/8/8/8/8/8/8/4K3 w - -", -708, "Black's two knights"},
  };
  for (const MaterialCase& c : cases) {
    SearchRecord* record = SetupFen(c.fen);
    EXPECT_EQ(ScoreMaterial(record, game_wtm), c.expected) << c.why;
  }
}

TEST(EvalMaterialTest, SideToMoveCountsTwiceTheBonus) {
  SearchRecord* record = SetupFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  EXPECT_EQ(ScoreMaterial(record, 1) - ScoreMaterial(record, 0), 2 * wtm_bonus);
  EXPECT_EQ(ScoreMaterial(record, 1), wtm_bonus);  // everything else balances
}

}  // namespace
