// Root move picking and improvement: the early ends of a root iteration,
// "search <move>", the reduction verdict, the progress line, and the
// recording of a new best root move.
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "board/san_write.h"
#include "search/root_pick.h"
#include "search/search_test_support.h"

namespace {

// Checks how the root search takes moves from the shared root list and how it records a better
// one. PickNextRootMove marks entries TAKEN, puts its choice in current_move[1] and answers 1 or 8
// as the reduction verdict, or 0 when the iteration has nothing more to search.
// RecordRootImprovement runs while the root move stands on the board; it brings that move to the
// front of the list and sets the line in pv[0]. Both work on shared state, so the fixture rebuilds
// the list and resets the bounds, modes and clock around each test.
uint64_t FakeMilliseconds() { return 12340; }  // 1234 centiseconds

class RootPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    side_ = SetRootPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    BuildRootMoves(side_);
    shared->iteration_number = 1;
    // Equal values in root_lower and root_best mean that no move has raised the root alpha yet.
    // The test of a failed-low first move depends on this.
    shared->root_lower = -32769;
    shared->root_best = -32769;
    // Pondering, book search and annotation each switch off the single-move stop, so all three
    // start cleared.
    shared->pondering = 0;
    shared->book_search = 0;
    annotate_mode = 0;
    search_move = 0;
    // High enough to keep the progress line quiet unless a test lowers it.
    shared->noise_level = 200000;
  }
  // These globals outlive the fixture. A stop flag or a fixed clock left behind would change the
  // tests that follow.
  void TearDown() override {
    search_move = 0;
    shared->display_flags = 0;
    shared->stop_now = 0;
    SetClockSourceForTesting(nullptr);
  }

  int side_ = kWhite;
};

TEST_F(RootPickTest, HandsOutTheListInOrderWithTheReductionVerdict) {
  SearchRecord* r = RootRecord();
  ASSERT_EQ(shared->root_count, 20);
  shared->root_list[0].status |= FAIL_HIGH_1;  // lets a failed-low first move pass
  for (int i = 0; i < shared->root_count; ++i) {
    const int phase = PickNextRootMove(r, r, side_);
    // Only the first move gets verdict 1 here; the other 19 get 8.
    EXPECT_EQ(phase, i == 0 ? 1 : 8);
    EXPECT_EQ(r->root_move_index, i);
    EXPECT_EQ(r->current_move[1], shared->root_list[i].move);
    EXPECT_TRUE(shared->root_list[i].status & TAKEN);
  }
  EXPECT_EQ(PickNextRootMove(r, r, side_), 0);
}

TEST_F(RootPickTest, FailedLowFirstMoveEndsTheIteration) {
  SearchRecord* r = RootRecord();
  ASSERT_EQ(PickNextRootMove(r, r, side_), 1);
  // Answers 0 although 19 moves are left: the first was searched, root_best still equals
  // root_lower, and the entry carries no FAIL_HIGH_1.
  EXPECT_EQ(PickNextRootMove(r, r, side_), 0);
  // Once the root alpha was raised, the other moves follow.
  shared->root_best = 20;
  // The first entry is still marked TAKEN, so this hands out the second one.
  EXPECT_EQ(PickNextRootMove(r, r, side_), 8);
}

TEST_F(RootPickTest, SingleLegalMoveStopsFromIterationFive) {
  SearchRecord* r = RootRecord();
  // Cutting the count to 1 imitates a position with a single legal move.
  shared->root_count = 1;
  for (int iteration = 1; iteration <= 4; ++iteration) {
    shared->iteration_number = iteration;
    // Clears TAKEN, so the same entry can be picked again in the next iteration.
    shared->root_list[0].status = 0;
    EXPECT_EQ(PickNextRootMove(r, r, side_), 1);
  }
  EXPECT_EQ(shared->stop_now, 0);
  EXPECT_EQ(shared->stop_on_time, 0);
  // From iteration 5 nothing is handed out and the search is being stopped
  // (by this rule or by the stop rules' own single-move test).
  shared->iteration_number = 5;
  shared->root_list[0].status = 0;
  EXPECT_EQ(PickNextRootMove(r, r, side_), 0);
  EXPECT_TRUE(shared->stop_now != 0 || shared->stop_on_time != 0);
  shared->stop_now = 0;
  shared->stop_on_time = 0;
  for (int mode = 0; mode < 3; ++mode) {
    // Each pass switches on exactly one mode. The iteration is still 5, yet the only move must be
    // handed out and nothing stopped.
    shared->pondering = mode == 0;
    shared->book_search = mode == 1;
    annotate_mode = mode == 2;
    shared->root_list[0].status = 0;
    EXPECT_EQ(PickNextRootMove(r, r, side_), 1) << mode;
    EXPECT_EQ(shared->stop_now, 0);
    EXPECT_EQ(shared->stop_on_time, 0);
  }
}

TEST_F(RootPickTest, SearchMoveRestrictsTheList) {
  SearchRecord* r = RootRecord();
  const Move wanted = shared->root_list[5].move;
  search_move = wanted;
  // Lets the first entry be passed over without counting as a first move that failed low.
  shared->root_list[0].status |= FAIL_HIGH_1;
  EXPECT_NE(PickNextRootMove(r, r, side_), 0);
  EXPECT_EQ(r->current_move[1], wanted);
  // Entries skipped on the way to the wanted move are marked TAKEN as well, so the next call does
  // not look at them again.
  for (int i = 0; i <= 5; ++i) EXPECT_TRUE(shared->root_list[i].status & TAKEN) << i;
  for (int i = 6; i < shared->root_count; ++i) EXPECT_FALSE(shared->root_list[i].status & TAKEN) << i;
  // Finding no further match, this call marks the other 14 entries and ends the iteration.
  EXPECT_EQ(PickNextRootMove(r, r, side_), 0);
  for (int i = 0; i < shared->root_count; ++i) EXPECT_TRUE(shared->root_list[i].status & TAKEN) << i;
  // A move that is not in the list: nothing is handed out at all.
  BuildRootMoves(side_);
  search_move = MakeMove(0, 63, kQueen);
  EXPECT_EQ(PickNextRootMove(r, r, side_), 0);
  for (int i = 0; i < shared->root_count; ++i) EXPECT_TRUE(shared->root_list[i].status & TAKEN) << i;
}

TEST_F(RootPickTest, ProgressLineAboveTheNoiseLevel) {
  SearchRecord* r = RootRecord();
  SetClockSourceForTesting(FakeMilliseconds);
  // With the clock fixed at 1234 this makes 250 centiseconds, shown as 2.50. The 100000 nodes over
  // 2.5 seconds then give 40000 a second, shown as 40Knps.
  shared->start_time = 1234 - 250;
  shared->display_flags = DISPLAY_MOVES;
  shared->noise_level = 0;
  shared->root_count = 3;
  r->node_count = 100000;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(PickNextRootMove(r, r, side_), 1);
  const std::string line = ::testing::internal::GetCapturedStdout();
  const std::string text = std::string(MoveToSan(r, 1, side_, r->current_move[1]));
  std::string padded = text;
  // The move takes a field of eight characters, so a shorter move leaves no remains of a longer
  // one when the line is overwritten after the carriage return.
  padded.resize(8, ' ');
  EXPECT_EQ(line, "                1     2.50    1/3*  " + padded + "(40Knps)             \r");
  EXPECT_EQ(std::string(r->root_progress_text), "1/3");
  EXPECT_EQ(std::string(r->root_move_text), padded);
  EXPECT_EQ(shared->nodes_per_second, 40000);
  EXPECT_EQ(shared->end_time, 1234);

  // Move numbers for Black, pondering, and a clock that has hardly moved.
  side_ = SetRootPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  ASSERT_EQ(side_, kBlack);
  BuildRootMoves(side_);
  shared->root_count = 3;
  r->node_count = 100000;
  shared->display_flags = DISPLAY_MOVES | DISPLAY_MOVENUM;
  shared->pondering = 1;
  shared->move_number = 17;
  // One centisecond has passed, so 100000 nodes come to 10000000 a second, which is shown in
  // millions.
  shared->start_time = 1233;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(PickNextRootMove(r, r, side_), 1);
  const std::string second = ::testing::internal::GetCapturedStdout();
  // The question mark replaces the star while pondering. The fixed columns place the move number
  // at 36 and the move at 44.
  EXPECT_EQ(second.substr(0, 36), "                1     0.01    1/3?  ");
  EXPECT_EQ(second.substr(36, 8), "17. ... ");
  EXPECT_EQ(second.substr(44, 8), std::string(r->root_move_text));
  EXPECT_NE(second.find("(10.0Mnps)             \r"), std::string::npos) << second;
  EXPECT_EQ(shared->nodes_per_second, 10000000);
  shared->pondering = 0;
  // Without this the next pick would end the iteration as a failed-low first move and print
  // nothing for the wrong reason.
  shared->root_list[0].status |= FAIL_HIGH_1;

  // At or below the noise level nothing is shown.
  shared->noise_level = 100000;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(PickNextRootMove(r, r, side_), 8);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

class RootImprovementTest : public RootPickTest {
 protected:
  // Picks and makes the root move at `index`, as the root search does.
  Move MakeRootMove(int index, int line_length) {
    SearchRecord* r = RootRecord();
    const Move move = shared->root_list[index].move;
    r->current_move[1] = move;
    ApplyMove(r, 1, move, side_);
    r->pv[1].path[1] = move;
    r->pv[1].path[2] = MakeMove(52, 36, kPawn);
    r->pv[1].pathl = static_cast<uint8_t>(line_length);
    // RecordRootImprovement is not passed a side, so the root side has to be set before the call.
    shared->root_side = side_;
    return move;
  }
};

TEST_F(RootImprovementTest, MovesTheMoveToTheFrontAndKeepsItsLine) {
  SearchRecord* r = RootRecord();
  const RootMoveEntry before[3] = {shared->root_list[0], shared->root_list[1], shared->root_list[2]};
  // A mark on the entry, to show that the whole entry travels to the front and not only its move.
  shared->root_list[2].nodes = 77;
  shared->easy_move = 1;
  const Move move = MakeRootMove(2, 2);
  const uint64_t key = r->pos.hash_key;
  // 25 lies below the bound of 100, so this is an exact value and the whole line of two moves is
  // kept.
  RecordRootImprovement(r, 25, 100);
  EXPECT_EQ(shared->root_list[0].move, move);
  EXPECT_EQ(shared->root_list[0].nodes, 77u);
  // The entries ahead of the new best move shift down by one and keep their order.
  EXPECT_EQ(shared->root_list[1].move, before[0].move);
  EXPECT_EQ(shared->root_list[2].move, before[1].move);
  EXPECT_EQ(shared->easy_move, 0);
  EXPECT_EQ(shared->best_move_depth, shared->iteration_number);
  EXPECT_EQ(r->pos.hash_key, key);  // the move stands on the board again
  EXPECT_EQ(r->pv[0].pathl, 2);
  EXPECT_EQ(r->pv[0].path[1], move);
  RetractMove(r, 1, move, side_);
}

TEST_F(RootImprovementTest, FrontMoveChangesNeitherOrderNorEasyMove) {
  SearchRecord* r = RootRecord();
  shared->easy_move = 1;
  const Move move = MakeRootMove(0, 1);
  RecordRootImprovement(r, 25, 100);
  EXPECT_EQ(shared->root_list[0].move, move);
  // The best move has not changed, so easy_move survives; in the test above a new move at the
  // front cleared it.
  EXPECT_EQ(shared->easy_move, 1);
  RetractMove(r, 1, move, side_);
}

TEST_F(RootImprovementTest, FailHighKeepsOrReplacesTheLine) {
  SearchRecord* r = RootRecord();
  Move move = MakeRootMove(1, 2);
  // 150 is beyond the bound of 100, so this counts as a fail high.
  RecordRootImprovement(r, 150, 100);
  EXPECT_EQ(r->pv[0].pathl, 2);  // same move: the longer line stays
  RetractMove(r, 1, move, side_);
  move = MakeRootMove(3, 2);
  // The first half brought another move to the front, so this makes the stored line start with a
  // different move from the one on the board. It must then be cut down to that move alone.
  r->pv[1].path[1] = shared->root_list[0].move;  // the stored line is another move's
  RecordRootImprovement(r, 150, 100);
  EXPECT_EQ(r->pv[0].pathl, 1);
  EXPECT_EQ(r->pv[0].path[1], move);
  EXPECT_EQ(r->pv[0].end_kind, 0);
  RetractMove(r, 1, move, side_);
}

TEST_F(RootImprovementTest, StoppedSearchOnlyNotesTheNoise) {
  SearchRecord* r = RootRecord();
  const Move first = shared->root_list[0].move;
  const Move move = MakeRootMove(4, 2);
  // Emptied first, so that a line written in spite of the stop would show.
  r->pv[0].pathl = 0;
  shared->output_above_noise = 0;
  shared->noise_level = 10;
  // One node above the noise level, just enough for output_above_noise to be set.
  r->node_count = 11;
  shared->stop_now = 1;
  RecordRootImprovement(r, 25, 100);
  EXPECT_EQ(shared->output_above_noise, 1);
  EXPECT_EQ(shared->root_list[0].move, first);
  EXPECT_EQ(r->pv[0].pathl, 0);
  shared->stop_now = 0;
  RetractMove(r, 1, move, side_);
}

TEST_F(RootImprovementTest, RootWithoutMovesShowsAnEmptyLine) {
  SearchRecord* r = RootRecord();
  const uint64_t key = r->pos.hash_key;
  // A stale length, to show that the line of ply 1 is cleared along with the one at the root.
  r->pv[1].pathl = 5;
  // With 0 as the last argument no root move stands on the board, so there is none to take back
  // and the hash key must stay the same.
  RecordRootImprovement(r, 0, 100, 0);
  EXPECT_EQ(r->pos.hash_key, key);
  EXPECT_EQ(r->pv[0].pathl, 0);
  EXPECT_EQ(r->pv[1].pathl, 0);
}

}  // namespace
