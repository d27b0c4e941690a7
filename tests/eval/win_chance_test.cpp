// Which side can still win, and the pawnless endings.
#include <gtest/gtest.h>

#include "eval/win_chance.h"
#include "eval_fixture.h"

namespace {

struct WinCase {
  const char* fen;  // the side to move here is also the game's side to move
  int expected;
  const char* why;
};

TEST(EvalWinChanceTest, Cases) {
  const WinCase cases[] = {
      {"4k3/8/8/8/8/8/8/2B1K3 w - -", 0, "bishop against bare king"},
      {"8/8/8/3k4/8/8/8/2B1K3 w - -", 0, "bishop against bare king, king in the centre"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", 0, "two knights against bare king"},
      {"4k3/p7/8/8/8/8/8/1N2KN2 w - -", kWhiteCanWin, "two knights against king and pawn"},
      {"4k3/8/8/8/8/8/8/R1B1K2R w - -", 3, "thirteen units: no test runs"},
      {"4k3/4p3/8/8/8/8/4P3/4K3 w - -", 3, "pawns on b-g for both, no pieces"},
      {"4k3/8/8/8/8/8/4P3/1n2K3 w - -", 0, "lone pawn against a knight"},
      // Rook against knight: the side without pawns cannot win.
      {"4k3/8/8/8/8/8/P7/R3K1n1 w - -", kWhiteCanWin, "rook and pawn against knight"},
      {"4k3/8/8/8/8/8/8/R3K1n1 w - -", 0, "rook against knight, no pawns"},
      // Rook against bishop is the same imbalance: no pawns, no winner, wherever the king stands.
      {"8/8/8/8/4k3/8/8/R3K1b1 w - -", 0, "rook against bishop, king in the centre"},
      {"8/8/8/8/7k/8/8/R3K1b1 w - -", 0, "rook against bishop, king on the edge"},
      // Wrong rook pawn.
      {"1k6/8/8/8/P7/8/8/1B2K3 w - -", kWhiteCanWin, "a-pawn with the bishop that covers a8"},
      {"1k6/8/8/8/P7/8/8/2B1K3 w - -", 0, "a-pawn with the wrong bishop, king on b8"},
      {"8/2k5/P7/8/8/8/8/2B1K3 b - -", 0, "wrong bishop, king c7, Black to move: dB 1"},
      {"8/2k5/P7/8/8/8/8/2B1K3 w - -", kWhiteCanWin, "wrong bishop, king c7, White to move: the pawn wins the race"},
      {"8/2k5/8/8/P7/8/8/2B1K3 w - -", 0, "wrong bishop, king c7, pawn too far"},
      {"3K4/8/8/8/7p/8/8/5b1k b - -", kBlackCanWin, "Black's h-pawn with the bishop that covers h1"},
      {"3K4/8/8/8/7p/8/8/4b2k b - -", kBlackCanWin, "Black's h-pawn with the wrong bishop, defender far"},
      {"8/8/8/8/7p/2k5/6K1/4b3 b - -", 0, "Black's h-pawn with the wrong bishop, defender beside h1"},
      // The defender's own bishop does not change which bishop is right: the
      // pawn's corner and the attacker's bishop decide, as in the mirror image.
      {"7k/8/8/b7/7P/8/8/2B1K3 w - -", kWhiteCanWin, "h-pawn with the dark bishop, defender with a dark bishop too"},
      {"k7/8/8/6b1/P7/8/8/4B2K w - -", 0, "a-pawn with the dark bishop, defender with a dark bishop: wrong"},
      {"8/8/8/1B6/7p/3b4/6K1/k7 b - -", kBlackCanWin, "Black's h-pawn with the light bishop, defender's light bishop"},
      {"8/8/6B1/8/p7/8/1K2b3/7k b - -", 0, "Black's a-pawn with the light bishop, defender's light bishop: wrong"},
      // Rook and pawn against rook.
      {"7r/4k3/8/4P3/8/8/8/R3K3 w - -", kBlackCanWin, "defending king in front of the pawn"},
      {"k6r/8/8/3KP3/8/8/8/1R6 w - -", kWhiteCanWin, "attacking king beside the pawn"},
      {"k6r/8/8/4P3/8/8/8/1R2K3 w - -", kBlackCanWin, "attacking king behind the pawn"},
      // Minor pairs without pawns.
      {"4k3/8/8/8/8/8/8/2B1KB1n w - -", kWhiteCanWin, "two bishops against a knight, king on the edge"},
      {"4k3/8/8/8/8/8/8/2B1KBb1 w - -", 0, "two bishops against a bishop"},
      {"4k3/8/8/8/8/8/8/2B1KN1n w - -", 0, "bishop and knight against a knight"},
      {"8/8/8/3k4/8/8/8/2B1KB1n w - -", 0, "two bishops against a knight, king in the centre"},
  };
  for (const WinCase& c : cases) {
    SearchRecord* record = SetupFen(c.fen);
    EXPECT_EQ(WinChanceFlags(record, game_wtm), c.expected) << c.why;
  }
}

// Inside a search the evaluated side to move differs from the game's at
// every other ply; the rook-pawn race takes the tempo of the position.
TEST(EvalWinChanceTest, RookPawnTempoIsThePositionsSideToMove) {
  struct TempoCase {
    int game_side, evaluated_side, expected;
  };
  // Wrong bishop, Black king c7 two steps from a8, pawn a6.
  const TempoCase cases[] = {
      {kWhite, kBlack, 0},             // Black to move reaches b7-a8 first
      {kBlack, kBlack, 0},
      {kBlack, kWhite, kWhiteCanWin},  // White to move wins the race
      {kWhite, kWhite, kWhiteCanWin},
  };
  for (const TempoCase& c : cases) {
    SearchRecord* record = SetupFen("8/2k5/P7/8/8/8/8/2B1K3 w - -");
    game_wtm = c.game_side;
    EXPECT_EQ(WinChanceFlags(record, c.evaluated_side), c.expected) << c.game_side << " " << c.evaluated_side;
    // The whole evaluation: a side that cannot win gets the draw score.
    const int score = FullEval(record, c.evaluated_side);
    if (c.expected == 0) EXPECT_EQ(score, 0);
    else EXPECT_NE(score, 0);
  }
  game_wtm = kWhite;
}

TEST(EvalWinChanceTest, PawnlessEndingTables) {
  EXPECT_EQ(bishop_corner_dark[0], 99);    // a1
  EXPECT_EQ(bishop_corner_dark[63], 99);   // h8
  EXPECT_EQ(bishop_corner_dark[7], 30);    // h1, on the long light diagonal
  EXPECT_EQ(bishop_corner_dark[56], 30);   // a8
  EXPECT_EQ(bishop_corner_dark[1], 90);    // b1: 30 + 10 * 6
  EXPECT_EQ(bishop_corner_light[56], 99);
  EXPECT_EQ(bishop_corner_light[7], 99);
  EXPECT_EQ(bishop_corner_light[27], 30);  // d4
  EXPECT_EQ(lone_king_centre[0], 200);
  EXPECT_EQ(lone_king_centre[63], 200);
  EXPECT_EQ(lone_king_centre[27], 100);    // d4
  EXPECT_EQ(lone_king_centre[26], 100);    // c4: fx + ry = 1
  EXPECT_EQ(lone_king_centre[18], 120);    // c3
  EXPECT_EQ(lone_king_centre[3], 140);     // d1
  int centre = 0;
  for (int s = 0; s < 64; s++) centre += lone_king_centre[s] == 100;
  EXPECT_EQ(centre, 12);  // fx + ry <= 1: d4-e5, and d3, e3, d6, e6, c4, c5, f4, f5
}

struct PawnlessCase {
  const char* fen;
  int expected;  // ScorePawnlessEnding with a running score of 0
  const char* why;
};

TEST(EvalWinChanceTest, PawnlessEndings) {
  const PawnlessCase cases[] = {
      {"8/8/8/8/8/8/8/k1K1BN2 w - -", 99, "bishop and knight, dark bishop, king in a1"},
      {"8/8/8/8/8/8/8/2K1BN1k w - -", 30, "bishop and knight, dark bishop, king in h1"},
      {"8/8/8/8/8/8/8/k1K2BN1 w - -", 30, "bishop and knight, light bishop, king in a1"},
      // (3 - 2) * 10 + 200
      {"8/8/8/8/8/8/8/k1K4Q w - -", 210, "queen, losing king in the corner"},
      // (3 - 4) * 10 + 100
      {"8/8/8/3k4/8/8/7Q/3K4 w - -", 90, "queen, losing king in the centre"},
      // Black ahead: the White king is the losing one: -((3 - 2) * 10 + 200)
      {"K1k4q/8/8/8/8/8/8/8 w - -", -210, "Black's queen"},
      {"4k3/8/8/8/8/8/8/r3K2R w - -", 0, "rook against rook: no term"},
  };
  for (const PawnlessCase& c : cases) {
    SearchRecord* record = SetupFen(c.fen);
    EXPECT_EQ(ScorePawnlessEnding(record, WinChanceFlags(record, game_wtm), 0), c.expected) << c.why;
  }
}

TEST(EvalWinChanceTest, PawnlessEndingDividesForASideThatCannotWin) {
  SearchRecord* record = SetupFen("8/8/8/8/4k3/8/8/R3K1b1 w - -");
  // Running 212; + (3 - 3) * 10 + 100; White cannot win: / 4.
  EXPECT_EQ(ScorePawnlessEnding(record, 0, 212), 78);
  EXPECT_EQ(ScorePawnlessEnding(record, kWhiteCanWin, 212), 312);
  // Around a draw score of 20: 312 is above it and White cannot win.
  shared->draw_score[kWhite] = 20;
  EXPECT_EQ(ScorePawnlessEnding(record, kBlackCanWin, 212), 78);
  EXPECT_EQ(ScorePawnlessEnding(record, kBlackCanWin, -120), -20);  // -20 is below 20 but Black can win
  EXPECT_EQ(ScorePawnlessEnding(record, kWhiteCanWin, -120), -5);   // Black cannot win: -20 / 4
  shared->draw_score[kWhite] = 0;
}

}  // namespace
