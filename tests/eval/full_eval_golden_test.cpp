// The complete evaluation pinned over the positions of the symmetry test
// file, plus the check that the frame adds up exactly the stages that the
// stage tests pin. Regenerate the golden file with
// tests/data/eval/make_evtest_positions.cc ("golden") after a deliberate change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/material.h"
#include "eval/passed.h"
#include "eval/win_chance.h"
#include "stage_fixture.h"

namespace {

struct GoldenLine {
  std::string fen;
  int score;
};

std::vector<GoldenLine> ReadGolden() {
  std::ifstream in(TestDataPath("eval/full_eval_golden.txt"));
  std::vector<GoldenLine> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t cut = line.find(" ; ");
    lines.push_back({line.substr(0, cut), std::stoi(line.substr(cut + 3))});
  }
  return lines;
}

TEST(FullEvalGoldenTest, EveryPositionKeepsItsScore) {
  const std::vector<GoldenLine> golden = ReadGolden();
  ASSERT_GT(golden.size(), 300u);
  int differ = 0;
  for (const GoldenLine& g : golden) {
    SearchRecord* record = SetupFen(g.fen);
    const int score = FullEval(record, game_wtm);
    if (score != g.score && ++differ <= 10) ADD_FAILURE() << g.fen << ": " << score << " instead of " << g.score;
  }
  EXPECT_EQ(differ, 0);
}

TEST(FullEvalGoldenTest, HandCheckedPositions) {
  // Start: everything cancels but the move bonus. A queen down with Black to
  // move: -(1084 material - 5 move bonus - 7 queen tropism + 7 kings), see
  // the score command's test for the rows.
  EXPECT_EQ(FullEval(SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1), 5);
  EXPECT_EQ(FullEval(SetupFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 0), 5);
  EXPECT_EQ(FullEval(SetupFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"), 0), -1079);
  // Kings and a lone bishop: nobody can win, the draw score.
  EXPECT_EQ(FullEval(SetupFen("4k3/8/8/8/8/8/8/B3K3 w - -"), 1), 0);
}

// With both sides able to win and no rescaling at the end, the full score is
// exactly material, pawns, passers, development and the piece stages.
TEST(FullEvalGoldenTest, TheFrameAddsUpTheStages) {
  int checked = 0;
  for (const GoldenLine& g : ReadGolden()) {
    SearchRecord* record = SetupFen(g.fen);
    const PositionRecord& pos = record->pos;
    if (record->pos.bitboards[kWhite][kPawn] == 0 && record->pos.bitboards[kBlack][kPawn] == 0) continue;
    if (WinChanceFlags(record, game_wtm) != 3) continue;
    // Opposite bishops would halve the sum (no fifty-move count, full skill here).
    if (ScaleOppositeBishops(pos, 1000) != 1000 || ScaleOppositeBishops(pos, -1000) != -1000) continue;
    const int side = game_wtm;
    const int full = FullEval(record, side) * (side ? 1 : -1);
    const PawnHashEntry& entry = record->pawn_entry;
    const int units = pos.piece_count[kWhite][0] + pos.piece_count[kBlack][0];
    int sum = ScoreMaterial(record, side) + entry.score + ((62 - units) * 5 * (entry.endgame_term - 64)) / 62;
    if (entry.passed_files[kBlack] || entry.passed_files[kWhite] || entry.outside_flags) {
      sum += ScorePassedPawns(record);
      if (PawnRaceApplies(record)) sum += ScorePawnRace(record, side);
    }
    sum += ScoreDevelopment(record, 1);
    record->tropism[kBlack] = record->tropism[kWhite] = 0;
    sum += ScoreUndevelopedPieces(record) + ScoreKnights(record) + ScoreBishops(record) + ScoreRooks(record) +
           ScoreQueens(record) + ScoreKings(record, 1) + ScoreMobility(record);
    EXPECT_EQ(full, sum) << g.fen;
    checked++;
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
