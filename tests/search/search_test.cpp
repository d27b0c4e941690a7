// The interior and root searches through a small fixed-depth driver: exact
// mate scores for the positions of mates.epd, draws by stalemate,
// repetition and the fifty-move rule, root bookkeeping on fail high and
// fail low, transposition hits in the line, and pinned node counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/san_write.h"
#include "search/interior_search.h"
#include "search/settings.h"
#include "search_test_support.h"

namespace {

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }
  void TearDown() override {
    shared->draw_score[0] = 0;
    shared->draw_score[1] = 0;
  }
};

struct MateLine {
  std::string fen;
  std::string best;
  int moves = 0;
};

std::vector<MateLine> ReadMates() {
  std::vector<MateLine> lines;
  std::ifstream file(TestDataPath("mates.epd"));
  for (std::string text; std::getline(file, text);) {
    std::istringstream in(text);
    MateLine line;
    std::string field;
    for (int i = 0; i < 4 && in >> field; ++i) line.fen += (i ? " " : "") + field;
    std::string word;
    while (in >> word) {
      if (word == "bm") {
        in >> line.best;
        if (!line.best.empty() && line.best.back() == ';') line.best.pop_back();
      } else if (word == "dm") {
        in >> line.moves;
      }
    }
    if (line.moves > 0) lines.push_back(line);
  }
  return lines;
}

TEST_F(SearchTest, MatePositionsGetExactMateScores) {
  const std::vector<MateLine> mates = ReadMates();
  ASSERT_EQ(mates.size(), 40u);
  // Under a sanitizer the longer mates would take too long.
  const int longest = RunningSanitized() ? 3 : 5;
  for (const MateLine& mate : mates) {
    if (mate.moves > longest) continue;
    const int side = SetRootPosition(mate.fen);
    ASSERT_GE(side, 0) << mate.fen;
    const int expected = MATE - 2 * mate.moves;
    const FixedDepthResult result = SearchToFixedDepth(side, 2 * mate.moves + 2, expected);
    EXPECT_EQ(result.value, expected) << mate.fen << " after " << result.iterations << " iterations";
    ASSERT_NE(result.best, 0u);
    EXPECT_EQ(std::string(MoveToSan(RootRecord(), 1, side, result.best)), mate.best) << mate.fen;
  }
}

TEST_F(SearchTest, RootWithoutMovesIsMateOrStalemate) {
  shared->draw_score[kBlack] = 7;
  int side = SetRootPosition("7k/5Q2/6K1/8/8/8/8/8 b - -");
  FixedDepthResult result = SearchToFixedDepth(side, 2);
  EXPECT_EQ(shared->root_count, 0);
  EXPECT_EQ(result.value, 7);
  EXPECT_EQ(RootRecord()->pv[0].pathl, 0);
  side = SetRootPosition("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
  result = SearchToFixedDepth(side, 2);
  EXPECT_EQ(result.value, 1 - MATE);
}

// The node at ply 2 of the root position, reached by `move`'s stand-in.
SearchRecord* InteriorNode(const char* fen, int* side) {
  *side = SetRootPosition(fen);
  SearchRecord* r = RootRecord();
  r->ply_status[2] = r->ply_status[0];
  r->in_check[2] = static_cast<int8_t>(IsSquareAttackedBy(r, r->pos.king_square[*side], *side ^ 1));
  r->current_move[1] = MakeMove(8, 16, kPawn);
  shared->iteration_number = 3;
  return r;
}

TEST_F(SearchTest, StalemateAndMateInsideTheSearchStoreNothing) {
  shared->draw_score[kBlack] = -11;
  int side = 0;
  SearchRecord* r = InteriorNode("7k/5Q2/6K1/8/8/8/8/8 b - -", &side);
  EXPECT_EQ(SearchInteriorNode(r, -100, 100, side, 8, 2, 1), -11);
  EXPECT_EQ(r->pv[1].pathl, 1);
  EXPECT_EQ(r->pv[1].path[1], r->current_move[1]);
  EXPECT_EQ(r->pv[1].end_kind, 0);
  int alpha = -100;
  int threat = 0;
  EXPECT_EQ(ProbeTransTable(r, 2, 4, side, &alpha, 100, &threat), ProbeNone);

  r = InteriorNode("R5k1/5ppp/8/8/8/8/8/6K1 b - -", &side);
  r->pv[1].pathl = 9;
  EXPECT_EQ(SearchInteriorNode(r, -100, 100, side, 8, 2, 1), 2 - MATE);
  EXPECT_EQ(r->pv[1].pathl, 9);  // below alpha: no line written
  EXPECT_EQ(ProbeTransTable(r, 2, 4, side, &alpha, 100, &threat), ProbeNone);
}

// "selective -1 -1" reports the null move disabled, so the search must try
// none: the back-rank mate it would reveal (Rd1#) then never shows up as a
// mate threat. With the normal reductions it does.
TEST_F(SearchTest, BothNullReductionsZeroSwitchTheNullMoveOff) {
  struct Case {
    int min;
    int max;
    bool threat_seen;
  };
  for (const Case& c : {Case{12, 16, true}, Case{0, 0, false}}) {
    null_min = c.min;
    null_max = c.max;
    WipeHashTables();
    ClearTransTable();
    shared->hash_age = 1;
    int side = 0;
    SearchRecord* r = InteriorNode("3r3k/8/8/8/8/N7/5PPP/6K1 w - -", &side);
    r->mate_threat_extensions = 0;
    SearchInteriorNode(r, -200, 200, side, 16, 2, 1);
    EXPECT_EQ(r->mate_threat_extensions > 0, c.threat_seen) << "null reductions " << c.min << "/" << c.max;
  }
  null_min = 12;
  null_max = 16;
}

TEST_F(SearchTest, ExactTranspositionHitEndsTheLine) {
  int side = 0;
  SearchRecord* r = InteriorNode("4k3/8/8/8/8/8/4P3/4K3 w - -", &side);
  r->pv[2].pathl = 1;  // no move of its own
  StoreTransTable(r, 2, 40, side, kTransExact, 123, 0);
  EXPECT_EQ(SearchInteriorNode(r, -500, 500, side, 8, 2, 1), 123);
  EXPECT_EQ(r->pv[1].end_kind, 1);
  EXPECT_EQ(r->pv[1].pathl, 1);
  EXPECT_EQ(r->node_count, 1u);
  // A bound at or beyond beta fails high with beta itself.
  StoreTransTable(r, 2, 40, side, kTransLower, 700, 0);
  EXPECT_EQ(SearchInteriorNode(r, -500, 500, side, 8, 2, 1), 500);
}

TEST_F(SearchTest, TablesAreProbedOnlyWithoutCastlingRights) {
  struct Case {
    int black_castle;
    int white_castle;
    int men_limit;
    int probes;
  };
  // A side that castled inside the search holds a negative value: no right,
  // but 1 and -1 sum to 0 while White still holds its king-side right.
  const Case cases[] = {{0, 0, 32, 1}, {-3, -5, 32, 1}, {1, -1, 32, 0}, {0, 2, 32, 0}, {0, 0, 2, 0}};
  for (const Case& c : cases) {
    int side = 0;
    SearchRecord* r = InteriorNode("4k3/8/8/8/8/8/4P3/4K3 w - -", &side);
    r->ply_status[2].castle[kBlack] = static_cast<int8_t>(c.black_castle);
    r->ply_status[2].castle[kWhite] = static_cast<int8_t>(c.white_castle);
    tb_men_limit = c.men_limit;
    ClearTransTable();  // the node's own earlier result would answer first
    r->egtb_probes = 0;
    SearchInteriorNode(r, -500, 500, side, 4, 2, 0);
    EXPECT_EQ(r->egtb_probes, c.probes) << c.black_castle << " " << c.white_castle;
  }
  tb_men_limit = 0;
}

TEST_F(SearchTest, RepetitionIsScoredAsTheDrawScore) {
  // Nf3 Nf6 Ng1 played in the game; Black's Ng8 repeats the start position.
  SetRootPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  SearchRecord* r = RootRecord();
  int side = kWhite;
  for (const char* text : {"g1f3", "g8f6", "f3g1"}) {
    const Move move = FindMoveByCoords(r, 0, side, text);
    ASSERT_NE(move, 0u) << text;
    ApplyMove(r, 0, move, side);
    r->ply_status[0] = r->ply_status[1];
    side ^= 1;
  }
  r->ply_status[1] = r->ply_status[0];
  // White dislikes the draw, so Black takes it.
  shared->draw_score[kWhite] = -500;
  shared->draw_score[kBlack] = 500;
  const FixedDepthResult result = SearchToFixedDepth(kBlack, 3);
  EXPECT_EQ(result.value, 500);
  EXPECT_EQ(CoordText(result.best), "f6g8");
  EXPECT_EQ(r->pv[0].pathl, 1);
  EXPECT_EQ(r->pv[0].end_kind, 0);
}

TEST_F(SearchTest, FiftyMoveRuleDrawsEveryQuietMove) {
  const int side = SetRootPosition("7k/8/5K2/8/8/8/8/Q7 w - -");
  RootRecord()->ply_status[0].fifty_count = 99;
  RootRecord()->ply_status[1].fifty_count = 99;
  shared->draw_score[kBlack] = -37;
  const FixedDepthResult result = SearchToFixedDepth(side, 3);
  EXPECT_EQ(result.value, 37);
  // Without the count the queen wins.
  SetRootPosition("7k/8/5K2/8/8/8/8/Q7 w - -");
  EXPECT_GT(SearchToFixedDepth(side, 3).value, 500);
}

class RootSearchTest : public SearchTest {
 protected:
  // The queen-winning position with the capture moved to the back of the list.
  int Prepare() {
    const int side = SetRootPosition("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
    WipeHashTables();
    ClearTransTable();
    BuildRootMoves(side);
    EXPECT_EQ(CoordText(shared->root_list[0].move), "e4d5");
    const RootMoveEntry capture = shared->root_list[0];
    for (int i = 0; i + 1 < shared->root_count; ++i) shared->root_list[i] = shared->root_list[i + 1];
    shared->root_list[shared->root_count - 1] = capture;
    // The first move failed high earlier in the iteration, so a fail low of
    // it does not end the root search before the others are looked at.
    for (int i = 0; i < shared->root_count; ++i) shared->root_list[i].status = i ? MAY_REDUCE : FAIL_HIGH_1;
    shared->root_side = side;
    shared->iteration_number = 1;
    return side;
  }
};

TEST_F(RootSearchTest, FailHighMovesTheMoveToTheFrontAndKeepsRootBest) {
  const int side = Prepare();
  shared->root_lower = -50;
  shared->root_upper = 50;
  shared->root_best = -50;
  const int value = SearchRootNode(RootRecord(), -50, 50, side, 6);
  EXPECT_GE(value, 50);
  EXPECT_EQ(CoordText(shared->root_list[0].move), "e4d5");
  EXPECT_EQ(shared->root_best, -50);
  EXPECT_EQ(CoordText(RootRecord()->pv[0].path[1]), "e4d5");
  EXPECT_EQ(RootRecord()->pv[0].pathl, 1);  // a fail high shows only the move
  EXPECT_GT(shared->root_list[0].nodes, 0u);
  EXPECT_EQ(RootRecord()->killers[1][0], 0u);  // a capture is no killer
}

TEST_F(RootSearchTest, AllMovesFailingLowReturnAlpha) {
  const int side = Prepare();
  shared->root_lower = 2000;
  shared->root_upper = 3000;
  shared->root_best = 2000;
  EXPECT_EQ(SearchRootNode(RootRecord(), 2000, 3000, side, 6), 2000);
  EXPECT_EQ(shared->root_best, 2000);
  for (int i = 0; i < shared->root_count; ++i) EXPECT_TRUE(shared->root_list[i].status & TAKEN);
  EXPECT_EQ(CoordText(shared->root_list[shared->root_count - 1].move), "e4d5");
}

TEST_F(RootSearchTest, ExactImprovementKeepsTheWholeLine) {
  const int side = Prepare();
  shared->root_best = -32769;
  const int value = SearchRootNode(RootRecord(), -32769, 32769, side, 10);
  EXPECT_GT(value, 100);  // king and pawn against king
  const PvLine& line = RootRecord()->pv[0];
  EXPECT_EQ(CoordText(line.path[1]), "e4d5");
  EXPECT_GE(line.pathl, 2);
  EXPECT_EQ(shared->root_best, value);
  for (int i = 0; i < shared->root_count; ++i) EXPECT_TRUE(shared->root_list[i].status & TAKEN);
}

struct GoldenCase {
  const char* name;
  const char* fen;
  int iterations;
  int value;
  const char* best;
  uint64_t nodes;
};

// Fixed-depth searches from a wiped table, one thread. Any change in move
// ordering, pruning, extensions or evaluation changes these figures; set
// TOLVAR_PRINT_GOLDEN=1 to print the new ones after a deliberate change.
const GoldenCase golden_cases[] = {
    {"Start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 8, 15, "e2e4", 37283},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 6, 38, "e2a6", 124444},
    {"RookEnding", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 11, 102, "b4f4", 287481},
    {"BlackToMove", "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 7, -31, "d7f5", 39819},
};

class GoldenTest : public SearchTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTest, PinnedNodeCounts) {
  const GoldenCase& c = GetParam();
  const int side = SetRootPosition(c.fen);
  const FixedDepthResult result = SearchToFixedDepth(side, c.iterations);
  if (std::getenv("TOLVAR_PRINT_GOLDEN") != nullptr) {
    std::printf("{\"%s\", \"%s\", %d, %d, \"%s\", %llu},\n", c.name, c.fen, c.iterations, result.value,
                CoordText(result.best).c_str(), static_cast<unsigned long long>(result.nodes));
  }
  EXPECT_EQ(result.value, c.value);
  EXPECT_EQ(CoordText(result.best), c.best);
  EXPECT_EQ(result.nodes, c.nodes);
}

INSTANTIATE_TEST_SUITE_P(Positions, GoldenTest, ::testing::ValuesIn(golden_cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& p) { return std::string(p.param.name); });

}  // namespace
