// The iterative-deepening driver end to end on one thread: a root without
// moves, the depth, node, mate, single-move, solution and time stops, the
// aspiration window's widening with its fail lines, the re-installing of the
// previous line, and the pinned output of a short fixed-depth search.
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "base/record_setup.h"
#include "board/san_read.h"
#include "control/iterate.h"
#include "control/solution.h"
#include "search/search_test_support.h"

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* kMiddlegame = "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -";

uint64_t clock_milliseconds = 0;
uint64_t clock_step = 0;  // milliseconds added by every reading
uint64_t FakeClock() {
  clock_milliseconds += clock_step;
  return clock_milliseconds;
}

class IterateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    SetSharedDefaults(shared);
    InitSearchTestEnvironment();
    clock_milliseconds = 7000000;
    clock_step = 0;
    SetClockSourceForTesting(FakeClock);
    shared->display_flags = 0;
    shared->noise_level = 0;
    previous_pv = PvLine{};
    last_search_value = 0;
    last_mate_value = 0;
    search_depth_limit = 0;
    search_node_limit = 0;
    search_move = 0;
    exitcnt = 99;
    trace_level = 0;
    drawscore = 1;
    solution_count = 0;
    solution_avoid = 0;
    analyze_mode = 0;
    annotate_mode = 0;
  }
  void TearDown() override {
    SetClockSourceForTesting(nullptr);
    search_depth_limit = 0;
    search_node_limit = 0;
    exitcnt = 99;
    solution_avoid = 0;
    previous_pv = PvLine{};
    SetSharedDefaults(shared);
    shared->display_flags = 0;
  }

  // Searches with output captured; returns the value.
  int Search(int side, std::string* shown = nullptr) {
    testing::internal::CaptureStdout();
    const int value = IterativeDeepening(side, SearchNormal, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (shown) *shown = out;
    return value;
  }

  static Move Parse(int side, const char* text, int ply = 1) {
    std::string copy = text;
    return ParseSanMove(RootRecord(), copy.data(), ply, side, 1, 0);
  }
};

TEST_F(IterateTest, RootWithoutMovesIsMateOrStalemate) {
  shared->display_flags = 0xcff;
  int side = SetRootPosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -");
  std::string shown;
  EXPECT_EQ(Search(side, &shown), -32767);
  EXPECT_EQ(shown,
            "              depth   time  score   variation\n"
            "                                    (no moves)\n");
  EXPECT_EQ(RootRecord()->pv[0].pathl, 0);
  EXPECT_EQ(RootRecord()->node_count, 1u);
  EXPECT_EQ(shared->previous_root_best, -32767);

  drawscore = 7;
  side = SetRootPosition("7k/5Q2/6K1/8/8/8/8/8 b - -");
  EXPECT_EQ(Search(side), 7);
  EXPECT_EQ(shared->previous_root_best, 7);
  // The short search for a move to ponder keeps the last search's value.
  shared->puzzling = 1;
  shared->previous_root_best = 55;
  EXPECT_EQ(Search(side), 7);
  EXPECT_EQ(shared->previous_root_best, 55);
}

TEST_F(IterateTest, DepthLimitEndsTheSearchAfterThatIteration) {
  const int side = SetRootPosition(kMiddlegame);
  search_depth_limit = 6;
  const int value = Search(side);
  EXPECT_EQ(shared->iteration_number, 6);
  EXPECT_EQ(value, shared->previous_root_best);
  const PvLine& line = RootRecord()->pv[0];
  ASSERT_GE(line.pathl, 1);
  EXPECT_EQ(line.path[1], shared->root_list[0].move);
  EXPECT_EQ(line.depth, 6);
  // After the last iteration: counts cleared, only the bits for the next.
  EXPECT_TRUE(shared->root_list[0].status & STRONG_ALTERNATIVE);
  for (int i = 0; i < shared->root_count; ++i) {
    EXPECT_EQ(shared->root_list[i].nodes, 0u);
    EXPECT_EQ(shared->root_list[i].status & ~(STRONG_ALTERNATIVE | MAY_REDUCE), 0) << i;
    if (i > shared->root_count / 4) { EXPECT_TRUE(shared->root_list[i].status & MAY_REDUCE) << i; }
  }
  EXPECT_EQ(RootRecord()->passed_pawn_extensions, 0);
  EXPECT_GE(RootRecord()->evaluations, 1);
}

TEST_F(IterateTest, NodeLimitStopsInsideTheIteration) {
  const int side = SetRootPosition(kStart);
  search_node_limit = 30000;
  Search(side);
  const uint64_t nodes = RootRecord()->node_count;
  EXPECT_GE(nodes, 30000u);
  EXPECT_LT(nodes, 30500u);
  EXPECT_NE(shared->stop_on_time, 0);
}

TEST_F(IterateTest, MateWithinTheIterationStopsFromIterationFour) {
  const int side = SetRootPosition("8/1p1kn3/2p4p/K2P1p2/3P4/P2n4/1r6/8 b - -");
  const Move mating = Parse(side, "Rb5+");
  // Mated at ply 4, three plies below the root.
  EXPECT_EQ(Search(side), 32764);
  EXPECT_EQ(shared->iteration_number, 4);
  EXPECT_EQ(RootRecord()->pv[0].path[1], mating);
  // A mate no better than the last one found does not stop the search.
  last_mate_value = 32764;
  search_depth_limit = 6;
  EXPECT_EQ(Search(side), 32764);
  EXPECT_EQ(shared->iteration_number, 6);
}

TEST_F(IterateTest, SingleLegalMoveStopsAtIterationFive) {
  shared->display_flags = DISPLAY_STATS;
  const int side = SetRootPosition("7k/8/8/8/8/8/6q1/7K w - -");
  std::string shown;
  const int value = Search(side, &shown);
  EXPECT_EQ(shared->root_count, 1);
  EXPECT_EQ(shared->iteration_number, 5);
  EXPECT_EQ(value, shared->previous_root_best);
  EXPECT_EQ(RootRecord()->pv[0].path[1], shared->root_list[0].move);
  // The time check stopped it, so the statistics are printed.
  EXPECT_EQ(shown.rfind("              time=0.00  mat=-9  n=", 0), 0u) << shown;
  EXPECT_NE(shared->stop_on_time, 0);
}

TEST_F(IterateTest, SolvedIterationsEndTheSearchWithTheLineBuilt) {
  shared->noise_level = 200000;
  shared->display_flags = DISPLAY_VARIATION | DISPLAY_MOVENUM;
  solution_avoid = 1;  // an empty list to avoid: every answer counts
  exitcnt = 3;
  const int side = SetRootPosition(kStart);
  std::string shown;
  Search(side, &shown);
  EXPECT_EQ(shared->iteration_number, 3);
  // Below the noise level the line is kept for the summary, not printed.
  EXPECT_EQ(shown.find("->"), std::string::npos) << shown;
  EXPECT_EQ(std::string(shared->summary_text).rfind(" 1. ", 0), 0u) << shared->summary_text;
}

TEST_F(IterateTest, FailLowsWidenTheLowerBoundTwiceThenOpenIt) {
  shared->display_flags = DISPLAY_VARIATION;
  const int side = SetRootPosition(kStart);
  previous_pv.depth = 3;  // the search starts at iteration 4 ...
  last_search_value = 600;  // ... around a value far too high
  search_depth_limit = 4;
  std::string shown;
  const int value = Search(side, &shown);
  EXPECT_LT(std::abs(value), 150);
  const size_t first = shown.find("                4     0.00     -1   ");
  const size_t second = shown.find("                4     0.00     -3   ");
  const size_t third = shown.find("                4     0.00     -M   ");
  ASSERT_NE(first, std::string::npos) << shown;
  ASSERT_NE(second, std::string::npos) << shown;
  ASSERT_NE(third, std::string::npos) << shown;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(shown.find(" 4->   0.00 "), std::string::npos) << shown;
  EXPECT_EQ(shared->previous_root_best, value);
}

TEST_F(IterateTest, FailHighsWidenTheUpperBoundTwiceThenOpenIt) {
  shared->display_flags = DISPLAY_CHANGES;
  const int side = SetRootPosition(kStart);
  previous_pv.depth = 3;
  last_search_value = -600;
  search_depth_limit = 4;
  std::string shown;
  const int value = Search(side, &shown);
  EXPECT_LT(std::abs(value), 150);
  const size_t first = shown.find("     +1   ");
  const size_t second = shown.find("     +3   ");
  const size_t third = shown.find("     +M   ");
  ASSERT_NE(first, std::string::npos) << shown;
  ASSERT_NE(second, std::string::npos) << shown;
  ASSERT_NE(third, std::string::npos) << shown;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(shown.find("!!\n"), std::string::npos);
}

TEST_F(IterateTest, NoIterationPastSixty) {
  shared->display_flags = DISPLAY_STATS;
  const int side = SetRootPosition(kStart);
  previous_pv.depth = 60;
  shared->previous_root_best = 123;
  std::string shown;
  EXPECT_EQ(Search(side, &shown), 123);
  // Only the capture searches that ordered the root list were spent.
  EXPECT_EQ(RootRecord()->node_count, 20u);
  EXPECT_EQ(shown, "              time=0.00  mat=0  n=20  fh=100%  nps=1.0M\n");
}

TEST_F(IterateTest, PreviousLineWithAnIllegalMoveIsNotInstalled) {
  const int side = SetRootPosition(kStart);
  previous_pv.pathl = 1;
  previous_pv.path[1] = MakeMove(MakeSquare(1, 4), MakeSquare(4, 4), kPawn);  // e2-e5
  search_depth_limit = 1;
  shared->display_flags = DISPLAY_GENERAL;
  std::string shown;
  Search(side, &shown);
  EXPECT_EQ(shown,
            "              time surplus   0.00  time limit 30.00 (+0.00) (3:30)\n"
            "ERROR, not installing bogus move at ply=1\n"
            "not installing from=12  to=36  piece=1\n");
  EXPECT_EQ(shared->iteration_number, 1);
}

TEST_F(IterateTest, PreviousLineIsSearchedFirst) {
  const int side = SetRootPosition(kStart);
  const Move d4 = Parse(side, "d4");
  previous_pv.pathl = 1;
  previous_pv.path[1] = d4;
  search_depth_limit = 2;
  Search(side);
  // The list put it first, the table offered it, and at this depth it stays.
  EXPECT_EQ(RootRecord()->pv[0].path[1], shared->root_list[0].move);
}

TEST_F(IterateTest, TimeTargetEndsAThinkingSearch) {
  const int side = SetRootPosition(kStart);
  shared->thinking = 1;
  shared->search_time_limit = 50;
  clock_step = 10;  // every reading of the clock is one centisecond later
  Search(side);
  // A target nearly spent is set to one and a half times the time used, at
  // most the absolute limit (here the same: the fixed time less its margin).
  EXPECT_EQ(shared->hard_time_limit, 39);
  EXPECT_EQ(shared->time_limit, 39);
  EXPECT_GE(ElapsedCentiseconds(shared->start_time, shared->end_time), shared->time_limit);
  EXPECT_LT(shared->iteration_number, 12);
  EXPECT_GE(RootRecord()->pv[0].pathl, 1);
}

// A bare bishop against a bare king: every iteration costs little more than
// the one before, so each ends inside the stretch window of the target. The
// stretch reads the allocated target, so the search ends at no more than half
// as much again as the allocation gave, long before the absolute limit.
TEST_F(IterateTest, TheTargetStretchesFromTheAllocationNotFromItself) {
  const int side = SetRootPosition("8/8/4k3/8/3B4/8/4K3/8 w - -");
  shared->thinking = 1;
  shared->sudden_death = 1;
  shared->engine_clock = 6000;
  shared->opponent_clock = 6000;
  shared->opponent_is_computer = 1;
  clock_step = 10;  // every reading of the clock is a centisecond later
  Search(side);
  // 6000 / 29 centiseconds, and 7 times that as the absolute limit.
  ASSERT_EQ(shared->hard_time_limit, 1442);
  constexpr int kAllocated = 206;
  EXPECT_LE(shared->time_limit, kAllocated * 3 / 2);
  EXPECT_LT(ElapsedCentiseconds(shared->start_time, shared->end_time), 2 * kAllocated);
  EXPECT_GE(RootRecord()->pv[0].pathl, 1);
}

}  // namespace

namespace {

// The whole console output of a five-iteration search of a fixed position on
// one thread, the clock standing still: the time line, the header, every new
// best line and end-of-iteration line, a fail low and a fail high, and the
// statistics. It follows the evaluation and the search exactly, so a change
// in either changes it; the failure shows the new text.
TEST_F(IterateTest, PinnedOutputOfAShortSearch) {
  shared->display_flags = 0xcff & ~DISPLAY_MOVES;  // without the progress lines
  const int side = SetRootPosition(kMiddlegame);
  search_depth_limit = 5;
  std::string shown;
  Search(side, &shown);
  EXPECT_EQ(shown,
            "              time surplus   0.00  time limit 30.00 (+0.00) (3:30)\n"
            "              depth   time  score   variation (1)\n"
            "                1     0.00   0.30   1. ... Bf5\n"
            "                1->   0.00   0.30   1. ... Bf5\n"
            "                2     0.00     +1   1. ... Bf5\n"
            "                2     0.00   0.77   1. ... Bf5 2. Rad1\n"
            "                2->   0.00   0.77   1. ... Bf5 2. Rad1\n"
            "                3     0.00     -1   1. ... Bf5!!\n"
            "                3     0.00   0.30   1. ... Bf5 2. Rad1 Rad8\n"
            "                3->   0.00   0.30   1. ... Bf5 2. Rad1 Rad8\n"
            "                4     0.00   0.22   1. ... Bf5 2. Rad1 Rad8 3. Kh1\n"
            "                4->   0.00   0.22   1. ... Bf5 2. Rad1 Rad8 3. Kh1\n"
            "                5     0.00   0.25   1. ... Bf5 2. Qf3 Bg6 3. Rad1 Rad8\n"
            "                5->   0.00   0.25   1. ... Bf5 2. Qf3 Bg6 3. Rad1 Rad8\n"
            "              time=0.00  mat=0  n=8621  fh=88%  nps=1.0M\n"
            "              ext-> check=116 1rep=11 mate=0 pp=0 reduce=4K/354\n"
            "              predicted=0  evals=6K  50move=0  EGTBprobes=0  hits=0\n"
            "              SMP->  splits=0  aborts=0  data=0/512  elap=0.00\n");
}

}  // namespace
