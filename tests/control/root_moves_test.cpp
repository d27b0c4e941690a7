// The root move list: legal moves only, scored by the capture search with
// the previous best move's bonus and the under-promotion penalty, sorted
// best first with ties in generation order, the listing, and the easy move.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/san_write.h"
#include "search/capture_search.h"
#include "search/search_test_support.h"

namespace {

class RootMovesTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSearchTestEnvironment(); }
  void TearDown() override {
    shared->display_flags = 0;
    last_opponent_move = 0;
    previous_pv.path[1] = 0;
  }

  // The score of each root move as BuildRootMoves must give it.
  static int ExpectedScore(Move move, int side) {
    SearchRecord* r = RootRecord();
    ApplyMove(r, 1, move, side);
    int score = -CaptureSearch(r, -MATE, MATE, side ^ 1, 2);
    RetractMove(r, 1, move, side);
    if (move == previous_pv.path[1]) score += 2000000;
    if (Promote(move) != 0 && Promote(move) != kQueen) score -= 50;
    return score;
  }

  // The listing printed with DISPLAY_PLY1: (text, score) per move.
  static std::vector<std::pair<std::string, int>> Listing(int side, int* count) {
    shared->display_flags = DISPLAY_PLY1;
    ::testing::internal::CaptureStdout();
    BuildRootMoves(side);
    std::istringstream out(::testing::internal::GetCapturedStdout());
    shared->display_flags = 0;
    std::string line;
    std::getline(out, line);
    EXPECT_EQ(line, std::to_string(shared->root_count) + " moves at root");
    std::getline(out, line);
    EXPECT_EQ(line, "        move   score");
    std::vector<std::pair<std::string, int>> rows;
    while (std::getline(out, line)) {
      EXPECT_EQ(line.size(), 20u) << line;
      rows.push_back({line.substr(0, 12), std::stoi(line.substr(12))});
    }
    *count = shared->root_count;
    return rows;
  }
};

TEST_F(RootMovesTest, LegalMovesScoredAndSortedWithTiesInGenerationOrder) {
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"}) {
    const int side = SetRootPosition(fen);
    SearchRecord* r = RootRecord();
    // Independent expectation: legal moves in generation order with their scores.
    std::vector<std::pair<Move, int>> expected;
    for (Move move : PseudoLegalMoves(r, 1, side)) {
      ApplyMove(r, 1, move, side);
      const bool legal = !IsSquareAttackedBy(r, r->pos.king_square[side], side ^ 1);
      RetractMove(r, 1, move, side);
      if (legal) expected.push_back({move, ExpectedScore(move, side)});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    int count = 0;
    const auto rows = Listing(side, &count);
    ASSERT_EQ(count, static_cast<int>(expected.size())) << fen;
    ASSERT_EQ(rows.size(), expected.size());
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(shared->root_list[i].move, expected[i].first) << fen << " " << i;
      EXPECT_EQ(shared->root_list[i].nodes, 0u);
      EXPECT_EQ(shared->root_list[i].status, i == 0 ? 0 : MAY_REDUCE);
      EXPECT_EQ(rows[i].second, expected[i].second);
      char text[16];
      std::snprintf(text, sizeof text, "%12s", MoveToSan(r, 1, side, expected[i].first));
      EXPECT_EQ(rows[i].first, text);
    }
  }
}

TEST_F(RootMovesTest, PreviousBestMoveComesFirstAndIsListedWithoutItsBonus) {
  const int side = SetRootPosition("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  SearchRecord* r = RootRecord();
  const Move quiet = FindMoveByCoords(r, 1, side, "e1f1");
  previous_pv.path[1] = quiet;
  const int plain = ExpectedScore(quiet, side) - 2000000;
  int count = 0;
  const auto rows = Listing(side, &count);
  EXPECT_EQ(shared->root_list[0].move, quiet);
  EXPECT_EQ(rows[0].second, plain);
  EXPECT_EQ(CoordText(shared->root_list[1].move), "e4d5");
}

TEST_F(RootMovesTest, NoLegalMoveLeavesAnEmptyList) {
  const int side = SetRootPosition("7k/5Q2/6K1/8/8/8/8/8 b - -");
  shared->root_list[0].status = TAKEN;
  shared->easy_move = 1;
  BuildRootMoves(side);
  EXPECT_EQ(shared->root_count, 0);
  EXPECT_EQ(shared->root_list[0].status, 0);
  EXPECT_EQ(shared->easy_move, 0);
  EXPECT_EQ(tb_stop_blocked, 0);
  EXPECT_EQ(tb_root_draw, 0);
}

TEST_F(RootMovesTest, EasyMove) {
  struct Case {
    const char* fen;
    Move last_opponent_move;
    int expected;
  };
  // d2 = 11: the queen just took something there.
  const Move queen_took_on_d2 = MakeMove(3, 11, kQueen, kPawn);
  const Case cases[] = {
      // One legal move among several generated, and the best score below 100.
      {"r6k/8/8/8/8/8/1P6/K7 w - -", 0, 1},
      // Winning the queen: clearly best, but neither a recapture nor below 100.
      {"4k3/8/8/8/8/8/3q4/R3K3 w - -", 0, 0},
      // The same as a recapture of the piece that just moved there.
      {"4k3/8/8/8/8/8/3q4/R3K3 w - -", queen_took_on_d2, 1},
      // Taking the queen leaves king against king: below 100, easy.
      {"4k3/8/8/8/8/8/3q4/4K3 w - -", 0, 1},
      // Many moves of about the same worth.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0},
  };
  for (const Case& c : cases) {
    const int side = SetRootPosition(c.fen);
    last_opponent_move = c.last_opponent_move;
    BuildRootMoves(side);
    EXPECT_EQ(shared->easy_move, c.expected) << c.fen;
  }
  EXPECT_EQ(shared->root_count, 20);
}

}  // namespace
