/*
 * Tests the castling, c-pawn and undeveloped-piece terms on small positions, then the margins that
 * let StaticEval return early. The cut-off tests run FullEval first, subtract the later stages to
 * recover the partial scores, and place alpha or beta exactly on the margin and one point past it.
 * That order matters because the stage functions read flags the full evaluation leaves on the
 * record. SetupFen hands back the shared root record, so a new call replaces the earlier position.
 * The closing test measures over a file of positions how often an early return lands on the wrong
 * side of the window.
 */
#include "eval/development.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/term_edit.h"
#include "records/globals.h"
#include "stage_fixture.h"

namespace {

// Unscaled castling and c-pawn amount of one side.
struct DevelopmentCase {
  const char* fen;
  // Overrides whatever the FEN's castling field set. Positive means rights are held, 0 none, and
  // the cases use -2 for a side that has already castled.
  int root_castle;     // castle value of the side at ply 1
  int node_castle;     // castle value at the evaluated ply 2
  int side;
  // Seen from the side itself, so Black's penalty is negative here too; the sign for Black changes
  // only in ScoreDevelopment.
  int expected;
  const char* why;
};

TEST(DevelopmentTest, CastlingAndThematicPenaltiesBeforeScaling) {
  const DevelopmentCase cases[] = {
      {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", 0, 0, kWhite, 0, "no right at the root: nothing, even with a blocked c-pawn"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", 3, 3, kWhite, -20, "both rights still held at the node"},
      {"3qk3/8/8/8/8/8/8/R3K2R w KQ -", 3, 2, kWhite, -30, "king-side right lost, enemy queen: (20 x 3) / 2"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", 3, 2, kWhite, -10, "king-side right lost, no enemy queen: 20 / 2"},
      {"3qk3/8/8/8/8/8/8/R3K2R w KQ -", 3, 0, kWhite, -60, "all rights lost, enemy queen: 20 x 3"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ -", 1, 0, kWhite, -20, "all rights lost, no enemy queen"},
      {"3qk3/8/8/8/8/8/8/R3K2R w KQ -", 3, -2, kWhite, 0, "castled at the node"},
      {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", -2, -2, kWhite, -12, "castled before the root: the thematic term alone"},
      {"4k3/8/8/8/3P4/2B5/2P5/4K3 w - -", -2, -2, kWhite, -12, "the same with a bishop on c3"},
      {"4k3/8/8/8/3P4/8/2P5/4K3 w - -", -2, -2, kWhite, 0, "c3 empty"},
      {"4k3/8/8/8/3P4/2P5/2P5/4K3 w - -", -2, -2, kWhite, 0, "a pawn on c3"},
      {"4k3/8/8/8/3PP3/2N5/2P5/4K3 w - -", -2, -2, kWhite, 0, "a pawn on e4 as well"},
      {"4k3/2p5/2n5/3p4/8/8/8/4K3 b - -", -2, -2, kBlack, -12, "Black mirrored: d5, c7, knight c6"},
      {"4k3/8/8/8/3P4/2N5/2P5/R3K3 w Q -", 2, 2, kWhite, -32, "thematic and not castled together"},
  };
  for (const DevelopmentCase& c : cases) {
    SearchRecord* record = PreparedStage(c.fen);
    record->ply_status[1].castle[c.side] = static_cast<int8_t>(c.root_castle);
    // Copy ply 1 before setting the node's own value, or the copy would overwrite it. Root 3 and
    // node 2 then read as one right lost on the way: -(20 x 3) / 2 = -30 against a queen.
    record->ply_status[2] = record->ply_status[1];
    record->ply_status[2].castle[c.side] = static_cast<int8_t>(c.node_castle);
    EXPECT_EQ(DevelopmentOf(record, 2, c.side), c.expected) << c.why << ": " << c.fen;
  }
}

TEST(DevelopmentTest, ScaledByTheMaterialLeftTowardZero) {
  // The units count both sides' pieces, 62 at the start. In the fourth case knight and rook make 3
  // + 5 = 8, and the amount is -20 for not castling plus -12 for the blocked c-pawn.
  const StageCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "both sides -20 with 62 units: cancels"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", -20, "White alone with rights, 62 units: full -20"},
      {"1n1qk3/8/8/8/8/8/8/R2QK2R w KQ -", -10, "31 units: -20 x 31 / 62"},
      {"4k3/8/8/8/3P4/2N5/2P5/4K2R w K -", -4, "-32 x 8 / 62 = -4.13, truncated"},
      {"4k2r/2p5/2n5/3p4/8/8/8/4K3 w k -", 4, "Black's -32 x 8 / 62 is subtracted"},
  };
  for (const StageCase& c : cases) {
    SearchRecord* record = PreparedStage(c.fen);
    // Ply 1 is the root itself, so no right can have been lost since and the castling part is
    // either 0 or the flat -20.
    EXPECT_EQ(ScoreDevelopment(record, 1), c.expected) << c.why << ": " << c.fen;
  }
}

TEST(DevelopmentTest, UndevelopedPiecesAndBishopOverKnight) {
  // The amounts fit 12 for each knight at home and 12 for each blocked centre pawn. With the Black
  // knight on d3, White pays 24 + 12 = 36 and Black, one knight out, 12: -36 + 12 = -24.
  const StageCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "start: both sides -24 and +36"},
      {"r1bqkbnr/pppppppp/8/8/8/3n4/PPPPPPPP/RNBQKBNR w KQkq -", -24,
       "a Black knight on d3 blocks d2: White -36, Black -12"},
      {"rnbqkbnr/pppppppp/8/8/8/3N4/PPPPPPPP/R1BQKBNR w KQkq -", 0, "White's own knight on d3 blocks d2 too"},
      {"rnbqkbnr/pppppppp/8/8/8/3BB3/PPPPPPPP/RN1QK1NR w KQkq -", -24, "d2 and e2 both blocked"},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K1NR w - -", 36, "endgame: the knight beside its rook costs nothing"},
      {"4kb2/7p/8/8/8/8/P7/4K2R w - -", 0, "pawns a2, h7: rook side and bishop side both +36"},
      {"4kn2/7p/8/8/8/8/P7/4K2R w - -", 36, "a knight alone gets nothing"},
      {"4k3/3p4/8/8/8/8/4P3/4K2R w - -", 0, "pawns only on d and e: no term"},
  };
  for (const StageCase& c : cases) {
    SearchRecord* record = PreparedStage(c.fen);
    EXPECT_EQ(ScoreUndevelopedPieces(record), c.expected) << c.why << ": " << c.fen;
  }
}

TEST(DevelopmentTest, MarginsFromThePieceCounts) {
  const StageCase lazy[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 364, "4 x 12 + 8 x 2 + 300"},
      {"4k3/8/8/8/8/8/8/4K3 w - -", 300, "kings only"},
  };
  for (const StageCase& c : lazy) EXPECT_EQ(LazyEvalMargin(SetupFen(c.fen)), c.expected) << c.why;
  // The bishop-pair extra is 64 when one side alone has the pair but 32 when both do, so three
  // bishops give a wider margin than four.
  const StageCase mobility[] = {
      {"4kb2/8/8/8/8/8/8/2B1K3 w - -", 44, "one bishop each: 16 x 2 + 12"},
      {"4kb2/8/8/8/8/8/8/2B1KB2 w - -", 124, "two bishops against one: 16 x 3 + 12 + 64"},
      {"2b1kb2/8/8/8/8/8/8/2B1KB2 w - -", 108, "two bishops each: 16 x 4 + 12 + 32"},
      {"4k3/8/8/8/8/8/8/1N2K3 w - -", kSkipMobility, "no bishop, no rook"},
  };
  for (const StageCase& c : mobility) EXPECT_EQ(MobilityLazyMargin(SetupFen(c.fen)), c.expected) << c.why;
}

// What the piece stages add, computed stage by stage after a full evaluation.
int PieceStagesSum(SearchRecord* record, bool with_mobility) {
  // The full evaluation that ran before has left its tropism sums on the record; the stages must
  // start again from zero.
  record->tropism[kBlack] = record->tropism[kWhite] = 0;
  int sum = ScoreUndevelopedPieces(record);
  for (int (*stage)(SearchRecord*) : {ScoreKnights, ScoreBishops, ScoreRooks, ScoreQueens}) sum += stage(record);
  sum += ScoreKings(record, 1);
  if (with_mobility) sum += ScoreMobility(record);
  return sum;
}

// A middlegame position with every piece stage at work and both sides able to win.
constexpr const char* kMiddlegame = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -";

TEST(DevelopmentTest, FirstCutOffFiresAtEqualityAndNotOneShort) {
  for (int side : {kWhite, kBlack}) {
    SearchRecord* record = SetupFen(kMiddlegame);
    const int full = FullEval(record, side);
    // The stages score White minus Black while FullEval answers for the side to move, so their sum
    // changes sign for Black.
    const int sign = side ? 1 : -1;
    const int v = full - sign * PieceStagesSum(record, true);  // the score before the piece stages
    const int v2 = full - sign * ScoreMobility(record);         // the score before mobility
    const int margin = LazyEvalMargin(record), margin2 = MobilityLazyMargin(record);
    // Fail high: v - margin == beta cuts off and returns v. One more and the
    // piece stages run, up to the mobility test, which may cut there.
    int beta = v - margin;
    // Alpha lies 10 below beta, under v - margin, so the fail-low test cannot fire and only the
    // fail-high one is measured.
    EXPECT_EQ(StaticEval(record, side, beta - 10, beta, 1), v);
    beta++;
    EXPECT_EQ(StaticEval(record, side, beta - 10, beta, 1), v2 - margin2 >= beta ? v2 : full);
    // Fail low: v + margin == alpha cuts off.
    int alpha = v + margin;
    EXPECT_EQ(StaticEval(record, side, alpha, alpha + 10, 1), v);
    // Now v + margin is one above alpha, so the first test fails and the mobility test decides
    // between v2 and the full score.
    alpha--;
    EXPECT_EQ(StaticEval(record, side, alpha, alpha + 10, 1), v2 + margin2 <= alpha ? v2 : full);
  }
}

TEST(DevelopmentTest, MobilityCutOffFiresAtEqualityAndNotOneShort) {
  SearchRecord* record = SetupFen(kMiddlegame);
  const int full = FullEval(record, kWhite);
  const int before_mobility = full - ScoreMobility(record);
  const int margin = MobilityLazyMargin(record);
  // With a margin of zero or less the two bounds would meet or cross, and the checks below would
  // prove nothing.
  ASSERT_GT(margin, 0);
  const int beta = before_mobility - margin;
  EXPECT_EQ(StaticEval(record, kWhite, beta - 10, beta, 1), before_mobility);
  // One point more and before_mobility - margin no longer reaches beta, so mobility is added and
  // the exact score comes back.
  EXPECT_EQ(StaticEval(record, kWhite, beta - 10, beta + 1, 1), full);
  const int alpha = before_mobility + margin;
  EXPECT_EQ(StaticEval(record, kWhite, alpha, alpha + 10, 1), before_mobility);
  EXPECT_EQ(StaticEval(record, kWhite, alpha - 1, alpha + 10, 1), full);
}

TEST(DevelopmentTest, NoCutOffWhenASideCannotWin) {
  // King and bishop against king and pawn: White cannot win, so every stage runs.
  SearchRecord* record = SetupFen("4k3/8/8/8/8/8/4p3/2B1K3 w - -");
  const int full = FullEval(record, kWhite);
  // Alpha is far above any score here and, in the next call, beta far below, so either window
  // would trigger a cut-off if the winning-chance condition did not prevent it.
  EXPECT_EQ(StaticEval(record, kWhite, 20000, 20001, 1), full);
  EXPECT_EQ(StaticEval(record, kWhite, -20001, -20000, 1), full);

  record = SetupFen("4k3/pp6/8/8/8/8/PP6/1N2K3 w - -");
  EXPECT_EQ(MobilityLazyMargin(record), kSkipMobility) << "nothing for mobility to score";
}

// The margins come from the piece counts alone: an edited term leaves them.
TEST(DevelopmentTest, MarginsIgnoreTheTermValues) {
  SearchRecord* record = SetupFen(kMiddlegame);
  FullEval(record, kWhite);
  const int before = LazyEvalMargin(record), before_mobility = MobilityLazyMargin(record);
  // The term is a global shared with the other tests. The checks below use EXPECT, which carries
  // on after a failure, so the restore and second rebuild still run.
  const int32_t saved = queen_offside;
  queen_offside = 1000;
  RebuildDerivedEvalTables();
  EXPECT_EQ(LazyEvalMargin(record), before);
  EXPECT_EQ(MobilityLazyMargin(record), before_mobility);
  queen_offside = saved;
  RebuildDerivedEvalTables();
}

}  // namespace

namespace {

// A file that cannot be opened yields an empty list, which the caller's size check turns into a
// failure.
std::vector<std::string> EvtestPositions() {
  std::ifstream in(TestDataPath("eval/evtest_positions.fen"));
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line);
  return fens;
}

// The margins are estimates: a lazy result equals the full one when the full
// result lies inside the window, or fails on the same side, except in a few
// positions where the skipped terms exceed the margin. Windows at several
// distances from the full result, over varied positions.
TEST(DevelopmentTest, CutOffsRarelyLandOnTheWrongSide) {
  const std::vector<std::string> fens = EvtestPositions();
  ASSERT_GT(fens.size(), 300u);
  const int offsets[] = {1, 30, 150, 400, 900, 2500};
  int cuts = 0, wrong = 0;
  for (const std::string& fen : fens) {
    for (int side : {kWhite, kBlack}) {
      SearchRecord* record = SetupFen(fen);
      const int full = FullEval(record, side);
      for (int low : offsets) {
        for (int high : offsets) {
          // With full = 100, low = 30 and high = 150 the three windows are 70..250 around the
          // score, 130..280 above it and -80..70 below it.
          const int inside = StaticEval(record, side, full - low, full + high, 1);
          const int below = StaticEval(record, side, full + low, full + low + high, 1);
          const int above = StaticEval(record, side, full - low - high, full - low, 1);
          // A cut-off is recognised by a result that differs from the full score; one that happens
          // to equal it is not counted.
          cuts += (inside != full) + (below != full) + (above != full);
          // Inside the window any difference is wrong. Outside, a result on the bound still fails
          // on the right side: with alpha 130, 130 passes and 131 is wrong.
          wrong += (inside != full) + (below > full + low) + (above < full - low);
        }
      }
    }
  }
  // Without this check, no cut-offs at all would satisfy the next line as 0 <= 0.
  EXPECT_GT(cuts, 0) << "the cut-offs fire somewhere";
  // Allows at most one wrong cut-off in a hundred: 5 wrong ones need at least 500 cuts.
  EXPECT_LE(wrong * 100, cuts) << wrong << " of " << cuts << " cut-offs on the wrong side";
}

}  // namespace
