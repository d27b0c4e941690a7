// Capture-only search: the ply limit, stand pat, the screening of captures
// (cheap takes dear, the last piece, the exchange evaluator), the king
// capture, the backed-up line and the stop flag.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "search/capture_search.h"
#include "search_test_support.h"

namespace {

class CaptureSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }

  // The root position as the node at ply 2, reached by a made-up move.
  SearchRecord* Node(const char* fen) {
    wtm_ = SetRootPosition(fen);
    SearchRecord* r = RootRecord();
    r->ply_status[2] = r->ply_status[0];
    r->move_list_end[1] = r->move_list;
    r->current_move[1] = MakeMove(8, 16, kPawn);
    r->node_count = 0;
    r->stop = 0;
    return r;
  }

  int wtm_ = kWhite;
};

TEST_F(CaptureSearchTest, PlyLimitReturnsBetaWithoutCounting) {
  SearchRecord* r = Node("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  EXPECT_EQ(CaptureSearch(r, -30, 40, wtm_, 64), 40);
  EXPECT_EQ(r->node_count, 0u);
}

TEST_F(CaptureSearchTest, QuietPositionStandsPatEvenOutsideTheWindow) {
  SearchRecord* r = Node("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const int full = StaticEval(r, wtm_, -kFullWindow, kFullWindow, 2);
  EXPECT_EQ(CaptureSearch(r, -MATE, MATE, wtm_, 2), full);
  EXPECT_EQ(r->node_count, 1u);
  // Below the window the stand-pat value itself comes back (not alpha).
  const int alpha = full + 300;
  EXPECT_EQ(CaptureSearch(r, alpha, alpha + 50, wtm_, 2), StaticEval(r, wtm_, alpha, alpha + 50, 2));
  EXPECT_LT(CaptureSearch(r, alpha, alpha + 50, wtm_, 2), alpha);
  // Exactly alpha: the line is left alone.
  r->pv[2].pathl = 55;
  EXPECT_EQ(CaptureSearch(r, full, full + 10, wtm_, 2), StaticEval(r, wtm_, full, full + 10, 2));
  EXPECT_EQ(r->pv[2].pathl, 55);
  // Stand pat at or above beta ends the node at once.
  EXPECT_GE(CaptureSearch(r, full - 10, full, wtm_, 2), full);
}

TEST_F(CaptureSearchTest, ACapturableKingRefutesTheMoveBefore) {
  // Black to move is in check; searched for White, the king capture answers beta.
  SearchRecord* r = Node("4k3/8/8/8/8/2n5/8/4RK2 b - -");
  EXPECT_EQ(CaptureSearch(r, -MATE, MATE, kWhite, 2), MATE);
  EXPECT_EQ(r->node_count, 1u);
}

struct ScreenCase {
  const char* name;
  const char* fen;
  bool searched;  // the one capture is tried (a child node is counted)
};

const ScreenCase screen_cases[] = {
    {"QueenTakesPawnDefendedByPawnIsDropped", "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", false},
    {"QueenTakesLastPieceIsTried", "3rk3/8/8/8/8/8/8/3QK3 w - -", true},
    {"QueenTakesDefendedRookWithKnightLeftIsDropped", "3rk3/8/8/8/8/8/n7/3QK3 w - -", false},
    {"QuietPromotionWithoutEnemyPiecesIsTried", "4k3/P7/8/8/8/8/8/4K3 w - -", true},
    {"QuietPromotionOntoAnAttackedSquareIsDropped", "4k3/P7/1n6/8/8/8/8/4K3 w - -", false},
    {"PawnTakesQueenIsTried", "4k3/8/2p5/3q4/4P3/8/8/4K3 w - -", true},
    // The exchange evaluator sees an empty target square: an en-passant
    // capture onto a defended square looks like a lost pawn.
    {"EnPassantOntoAnUndefendedSquareIsTried", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", true},
    {"EnPassantOntoADefendedSquareIsDropped", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", false},
};

class ScreenTest : public CaptureSearchTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, KeepsOrDrops) {
  SearchRecord* r = Node(GetParam().fen);
  const int stand_pat = StaticEval(r, wtm_, -MATE, MATE, 2);
  const int value = CaptureSearch(r, -MATE, MATE, wtm_, 2);
  if (GetParam().searched) {
    EXPECT_GT(r->node_count, 1u);
  } else {
    EXPECT_EQ(r->node_count, 1u);
    EXPECT_EQ(value, stand_pat);
  }
}

INSTANTIATE_TEST_SUITE_P(Captures, ScreenTest, ::testing::ValuesIn(screen_cases),
                         [](const ::testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

TEST_F(CaptureSearchTest, WinningCaptureBacksUpItsLine) {
  SearchRecord* r = Node("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  const int stand_pat = StaticEval(r, wtm_, -MATE, MATE, 2);
  const int value = CaptureSearch(r, -MATE, MATE, wtm_, 2);
  EXPECT_GT(value, stand_pat + 500);
  const PvLine& line = r->pv[1];
  EXPECT_EQ(line.path[1], r->current_move[1]);
  ASSERT_GE(line.pathl, 2);
  EXPECT_EQ(CoordText(line.path[2]), "e4d5");
  // A window the capture cannot reach: a fail high returns the value found.
  EXPECT_GE(CaptureSearch(r, stand_pat, stand_pat + 100, wtm_, 2), stand_pat + 100);
}

TEST_F(CaptureSearchTest, StopFlagEndsTheNodeAfterAChild) {
  SearchRecord* r = Node("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  r->stop = 1;
  EXPECT_EQ(CaptureSearch(r, -MATE, MATE, wtm_, 2), 0);
  r->stop = 0;
}

}  // namespace
