// The evaluation frame: per-call flags, the pawnless exit, the final
// adjustments (opposite bishops, drawn material, fifty moves, skill) and
// the order in which the stages add up.
#include <gtest/gtest.h>

#include <set>

#include "eval/development.h"
#include "eval/king_safety.h"
#include "eval/majors.h"
#include "eval/material.h"
#include "eval/minors.h"
#include "eval/mobility.h"
#include "eval/passed.h"
#include "eval/win_chance.h"
#include "eval_fixture.h"

namespace {

TEST(EvalFrameTest, CounterAndPerCallFlags) {
  SearchRecord* record = SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const int before = record->evaluations;
  FullEval(record, 1);
  EXPECT_EQ(record->evaluations, before + 1);
  EXPECT_EQ(record->endgame, 0);
  EXPECT_EQ(record->attack_potential[kWhite], 1);
  EXPECT_EQ(record->attack_potential[kBlack], 1);
  EXPECT_EQ(record->pawn_set_both, 0x00ff00000000ff00ull);

  // Queen and rook are 14 units: an endgame; the queen still has potential.
  record = SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/3QK2R w Kkq -");
  FullEval(record, 1);
  EXPECT_EQ(record->endgame, 1);
  EXPECT_EQ(record->attack_potential[kWhite], 1);
  // Two rooks need more than 15 units.
  record = SetupFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/RN2KB1R w KQkq -");
  FullEval(record, 1);
  EXPECT_EQ(record->attack_potential[kWhite], 1);  // 16 units
  EXPECT_EQ(record->attack_potential[kBlack], 0);  // 10 units
  record = SetupFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3KB1R w KQkq -");
  FullEval(record, 1);
  EXPECT_EQ(record->attack_potential[kWhite], 0);  // 13 units
}

TEST(EvalFrameTest, SymmetricPositionScoresTheMoveBonus) {
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -",
                          "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq -"}) {
    SearchRecord* record = SetupFen(fen);
    EXPECT_EQ(FullEval(record, game_wtm), wtm_bonus) << fen;
  }
}

TEST(EvalFrameTest, PawnlessEndingAnswersAlone) {
  // 5 + 970 + 90 bad trade, + (3 - 2) * 10 + 200 for the cornered king.
  SearchRecord* record = SetupFen("8/8/8/8/8/8/8/k1K4Q w - -");
  EXPECT_EQ(FullEval(record, 1), 1275);
  record = SetupFen("8/8/8/8/8/8/8/k1K4Q b - -");
  EXPECT_EQ(FullEval(record, 0), -1265);
  // Neither the fifty-move scaling nor the skill blend applies.
  record->ply_status[1].fifty_count = 90;
  skill = 40;
  EXPECT_EQ(FullEval(record, 0), -1265);
  skill = 100;
}

TEST(EvalFrameTest, DrawnMaterialGivesTheDrawScore) {
  // Bishop against king, no pawns: the normal path, then the clamp.
  SearchRecord* record = SetupFen("4k3/8/8/8/8/8/8/2B1K3 w - -");
  EXPECT_EQ(FullEval(record, 1), 0);
  shared->draw_score[kWhite] = 25;
  EXPECT_EQ(FullEval(record, 1), 25);
  EXPECT_EQ(FullEval(record, 0), -25);
  struct FiftyCase {
    int count;
    int expected;
  };
  // ((101 - count) * 25) / 20 + 25 above 80 plies; drawn from 101 on.
  for (FiftyCase c : {FiftyCase{80, 25}, {81, 50}, {90, 38}, {100, 26}, {101, 25}, {150, 25}, {255, 25}}) {
    record->ply_status[1].fifty_count = static_cast<uint8_t>(c.count);
    EXPECT_EQ(FullEval(record, 1), c.expected) << c.count;
  }
  // The count is the evaluated ply's.
  record->ply_status[1].fifty_count = 0;
  record->ply_status[3].fifty_count = 81;
  EXPECT_EQ(StaticEval(record, 1, -kFullWindow, kFullWindow, 3), 50);
  EXPECT_EQ(StaticEval(record, 1, -kFullWindow, kFullWindow, 1), 25);
  shared->draw_score[kWhite] = 0;
}

TEST(EvalFrameTest, FiftyMoveScalingOfAnOrdinaryScore) {
  // King and two knights against king and pawn: White keeps its winning
  // chance, so only White's floor applies: at most the draw score for Black.
  SearchRecord* record = SetupFen("4k3/p7/8/8/8/8/8/1N2KN2 w - -");
  record->ply_status[1].fifty_count = 0;
  const int plain = FullEval(record, 1);
  ASSERT_GT(plain, 0);
  record->ply_status[1].fifty_count = 91;
  EXPECT_EQ(FullEval(record, 1), (10 * plain) / 20);
  record->ply_status[1].fifty_count = 101;
  EXPECT_EQ(FullEval(record, 1), 0);
}

TEST(EvalFrameTest, SkillBlendsInANumberBelowFullStrength) {
  SearchRecord* record = SetupFen("4k3/8/8/8/8/8/8/2B1K3 w - -");
  shared->draw_score[kWhite] = 40;
  skill = 50;
  std::set<int> seen;
  for (int i = 0; i < 300; i++) {
    const int v = FullEval(record, 1);
    EXPECT_GE(v, 20);       // 40 * 50 / 100
    EXPECT_LE(v, 20 + 49);  // plus at most 99 - skill
    seen.insert(v);
  }
  EXPECT_GT(seen.size(), 10u);
  skill = 1;
  for (int i = 0; i < 100; i++) {
    const int v = FullEval(record, 1);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 98);
  }
  skill = 100;
  EXPECT_EQ(FullEval(record, 1), 40);
  shared->draw_score[kWhite] = 0;
}

struct BishopCase {
  const char* fen;
  int score;
  int expected;
  const char* why;
};

TEST(EvalFrameTest, OppositeColouredBishops) {
  const BishopCase cases[] = {
      // material 200: only the part above it is halved
      {"4k3/pp1p4/2b5/8/8/8/PPPPP3/2B1K3 w - -", 300, 250, "bishops only, pawns 5 against 3"},
      {"4k3/pp1p4/2b5/8/8/8/PPPPP3/2B1K3 w - -", -100, 50, "bishops only, pawns 5 against 3, negative part"},
      {"4k3/pp6/2b5/8/8/8/PPP5/2B1K3 w - -", 301, 150, "bishops only, pawns 3 against 2: all halved"},
      {"4k3/pp6/2b5/8/8/8/PPP5/2B1K3 w - -", -7, -3, "truncated toward zero"},
      {"4k3/ppp5/2b5/8/8/8/PPPP4/2B1K3 w - -", 301, 150, "pawns 4 against 3 differ by one: all halved"},
      {"r3k3/pp1p4/2b5/8/8/8/PPPPP3/R1B1K3 w - -", 300, 250, "a rook each"},
      {"4k3/pp1p4/2b5/8/8/8/PPPPP3/R1B1K3 w - -", 300, 300, "a rook for White only"},
      {"4k3/ppbp4/8/8/8/8/PPPPP3/2B1K3 w - -", 300, 300, "bishops on the same colour"},
      {"3qk3/pp1p4/2b5/8/8/8/PPPPP3/2BQK3 w - -", 300, 300, "more than 8 units"},
  };
  for (const BishopCase& c : cases) {
    SearchRecord* record = SetupFen(c.fen);
    EXPECT_EQ(ScaleOppositeBishops(record->pos, c.score), c.expected) << c.why;
  }
}

TEST(EvalFrameTest, StagesAddUpInOrder) {
  // Queens off, otherwise complete: 22 units a side; endgame_term 65
  // (c3, d4, e5 defended against d5, e6), so the phase term is (18 * 5) / 62 = 1.
  SearchRecord* record = SetupFen("r1b1kbnr/pp3ppp/2n1p3/2ppP3/3P4/2P2N2/PP3PPP/RNB1KB1R w KQkq -");
  PawnHashEntry entry;
  ComputePawnEntry(record, &entry);
  ASSERT_EQ(entry.endgame_term, 65);
  ASSERT_EQ(WinChanceFlags(record, game_wtm), 3);
  EXPECT_EQ(ScoreMaterial(record, 1), 5);

  const int first = FullEval(record, 1);  // sets the per-call flags the stages read
  EXPECT_EQ(record->endgame, 0);
  EXPECT_EQ(std::memcmp(&record->pawn_entry, &entry, sizeof entry), 0);
  int expected = 5 + entry.score + 1;
  if (entry.passed_files[0] || entry.passed_files[1] || entry.outside_flags) {
    expected += ScorePassedPawns(record);
    if (PawnRaceApplies(record)) expected += ScorePawnRace(record, 1);
  }
  expected += ScoreDevelopment(record, 1);
  record->tropism[0] = record->tropism[1] = 0;
  expected += ScoreUndevelopedPieces(record) + ScoreKnights(record) + ScoreBishops(record) + ScoreRooks(record) +
              ScoreQueens(record) + ScoreKings(record, 1) + ScoreMobility(record);

  EXPECT_EQ(first, expected);
  record->pawn_entry.key = 0;
  EXPECT_EQ(FullEval(record, 1), expected);
  EXPECT_EQ(FullEval(record, 0), -(expected - 10));  // the move bonus changes sides
}

}  // namespace
