// Stop rules on a fake clock: each rule in its order (node limit, single
// move, early iterations, modes that time never stops, the absolute limit,
// easy move, the target, fixed time, the course of the score), the progress
// line, and the allocation's targets driving the rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/record_setup.h"
#include "control/stop_rules.h"
#include "control/time_alloc.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

uint64_t fake_milliseconds = 0;
uint64_t FakeClock() { return fake_milliseconds; }

class StopRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTestEnvironment();
    SetClockSourceForTesting(FakeClock);
    SetSharedDefaults(shared);
    record_ = RootRecord();
    record_->node_count = 1000;
    std::snprintf(record_->root_move_text, sizeof record_->root_move_text, "%-8s", "Nf3");
    std::snprintf(record_->root_progress_text, sizeof record_->root_progress_text, "3/20");
    search_node_limit = 0;
    annotate_mode = 0;
    analyze_mode = 0;
    shared->display_flags = 0;
    shared->iteration_number = 8;
    shared->root_count = 20;
    for (int i = 0; i < 20; ++i) shared->root_list[i] = {0, 0, MAY_REDUCE};
    // Two moves picked: the boundary rules follow between_moves.
    shared->root_list[0].status = TAKEN;
    shared->root_list[1].status = TAKEN;
    shared->time_limit = 1000;
    shared->hard_time_limit = 7000;
    shared->engine_clock = 20000;
    shared->easy_move = 0;
    shared->root_lower = -40;
    shared->root_best = 100;
    shared->previous_root_best = 100;
    SetElapsed(0);
    shared->start_time = ClockCentiseconds();
  }
  void TearDown() override {
    SetClockSourceForTesting(nullptr);
    search_node_limit = 0;
    annotate_mode = 0;
    analyze_mode = 0;
    SetSharedDefaults(shared);
  }

  // The clock reads `centiseconds` after the search started (at 1000 s).
  static void SetElapsed(int centiseconds) { fake_milliseconds = 1000000 + 10ull * centiseconds; }

  // The answer of a poll and of a root-move boundary at `centiseconds`.
  std::pair<int, int> AnswersAt(int centiseconds) {
    SetElapsed(centiseconds);
    const int poll = ShouldStopForTime(record_, 0);
    const int boundary = ShouldStopForTime(record_, 1);
    return {poll, boundary};
  }

  SearchRecord* record_ = nullptr;
};

using Answers = std::pair<int, int>;

TEST_F(StopRulesTest, NodeLimitStopsFirstEvenInTheFirstIteration) {
  shared->iteration_number = 1;
  search_node_limit = 1000;
  EXPECT_EQ(AnswersAt(0), Answers(1, 1));
  record_->node_count = 999;
  EXPECT_EQ(AnswersAt(0), Answers(0, 0));
}

TEST_F(StopRulesTest, SingleLegalMoveStopsFromIterationFiveUnlessBookAnnotateOrPonder) {
  shared->root_count = 1;
  shared->root_list[1].status = 0;
  shared->iteration_number = 4;
  EXPECT_EQ(AnswersAt(10), Answers(0, 0));
  shared->iteration_number = 5;
  EXPECT_EQ(AnswersAt(10), Answers(1, 1));
  shared->book_search = 1;
  EXPECT_EQ(AnswersAt(10), Answers(0, 0));
  shared->book_search = 0;
  annotate_mode = 1;
  EXPECT_EQ(AnswersAt(10), Answers(0, 0));
  annotate_mode = 0;
  shared->pondering = 1;
  EXPECT_EQ(AnswersAt(10), Answers(0, 0));
}

TEST_F(StopRulesTest, NoTimeRuleInTheFirstTwoIterations) {
  shared->iteration_number = 2;
  EXPECT_EQ(AnswersAt(90000), Answers(0, 0));
  shared->iteration_number = 3;
  EXPECT_EQ(AnswersAt(90000), Answers(1, 1));
}

TEST_F(StopRulesTest, PonderingAndAnalysisNeverStopForTime) {
  shared->pondering = 1;
  EXPECT_EQ(AnswersAt(90000), Answers(0, 0));
  shared->pondering = 0;
  analyze_mode = 1;
  EXPECT_EQ(AnswersAt(90000), Answers(0, 0));
}

TEST_F(StopRulesTest, AbsoluteLimitStopsEverySearch) {
  // A falling score that would otherwise buy time up to 7 x T.
  shared->root_best = 0;
  shared->time_limit = 2000;
  shared->hard_time_limit = 5000;
  EXPECT_EQ(AnswersAt(5000), Answers(0, 0));
  EXPECT_EQ(AnswersAt(5001), Answers(1, 1));
}

TEST_F(StopRulesTest, EasyMoveNeedsAThirdOfTheTarget) {
  shared->easy_move = 1;
  shared->time_limit = 3000;
  shared->hard_time_limit = 21000;
  EXPECT_EQ(AnswersAt(999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(1000), Answers(1, 1));
  // Not with a fixed time per move, nor for a target of a second or less.
  shared->search_time_limit = 3000;
  EXPECT_EQ(AnswersAt(1000), Answers(0, 0));
  shared->search_time_limit = 0;
  shared->time_limit = 90;
  EXPECT_EQ(AnswersAt(30), Answers(0, 0));
}

TEST_F(StopRulesTest, FixedTimeStopsAtTheTarget) {
  shared->search_time_limit = 500;
  shared->time_limit = 500;
  shared->hard_time_limit = 500;
  shared->root_best = -300;  // even a falling score gets no more time
  EXPECT_EQ(AnswersAt(499), Answers(0, 0));
  EXPECT_EQ(AnswersAt(500), Answers(1, 1));
}

TEST_F(StopRulesTest, UntroubledFirstMoveOfTheIterationStopsAtTheTarget) {
  shared->root_list[1].status = 0;  // only the first move picked
  shared->root_best = shared->root_lower;
  EXPECT_EQ(AnswersAt(999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(1000), Answers(1, 1));
  // A fail low of the best move keeps it searching.
  shared->root_list[0].status |= FAIL_LOW_1;
  EXPECT_EQ(AnswersAt(1000), Answers(0, 0));
}

TEST_F(StopRulesTest, SteadyScoreStopsAtTheBoundaryThenAtOnceAfterTwiceTheTarget) {
  EXPECT_EQ(AnswersAt(999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(1200), Answers(0, 1));
  EXPECT_EQ(AnswersAt(2000), Answers(0, 1));
  EXPECT_EQ(AnswersAt(2001), Answers(1, 1));
  // While only the first move was picked there is no boundary to wait for.
  shared->root_list[1].status = 0;
  EXPECT_EQ(AnswersAt(1200), Answers(1, 1));
}

TEST_F(StopRulesTest, SteadyMeansAtMost24DownOr50DownAbove350) {
  shared->root_best = 76;  // down 24
  EXPECT_EQ(AnswersAt(1200), Answers(0, 1));
  shared->root_best = 75;  // down 25: trouble, time is bought
  EXPECT_EQ(AnswersAt(1200), Answers(0, 0));
  shared->previous_root_best = 400;
  shared->root_best = 351;  // down 49 above 350
  EXPECT_EQ(AnswersAt(1200), Answers(0, 1));
  shared->root_best = 349;  // down 51
  EXPECT_EQ(AnswersAt(1200), Answers(0, 0));
}

TEST_F(StopRulesTest, FailLowOfTheBestMoveIsTrouble) {
  shared->root_list[0].status |= FAIL_LOW_2;
  EXPECT_EQ(AnswersAt(1200), Answers(0, 0));
  // After 2.5 x T: no drop, but the fail low goes on to 7 x T.
  EXPECT_EQ(AnswersAt(2500), Answers(0, 0));
  EXPECT_EQ(AnswersAt(6999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(7000), Answers(1, 1));
}

TEST_F(StopRulesTest, ScoreInTroubleBuysTimeByTheSizeOfTheDrop) {
  // A drop of 50: goes on until 2.5 x T, then stops at the boundary.
  shared->root_best = 50;
  EXPECT_EQ(AnswersAt(2499), Answers(0, 0));
  EXPECT_EQ(AnswersAt(2500), Answers(0, 1));
  // A drop of 100: goes on until 7 x T (here the absolute limit is higher).
  shared->hard_time_limit = 9000;
  shared->root_best = 0;
  EXPECT_EQ(AnswersAt(2500), Answers(0, 0));
  EXPECT_EQ(AnswersAt(6999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(7000), Answers(1, 1));
  // ... unless fewer than 5 s would stay on the clock.
  shared->engine_clock = 3000;
  EXPECT_EQ(AnswersAt(2499), Answers(0, 0));
  EXPECT_EQ(AnswersAt(2500), Answers(1, 1));
  // A score still above 550 stops at the boundary after 2.5 x T.
  shared->engine_clock = 20000;
  shared->previous_root_best = 700;
  shared->root_best = 600;
  EXPECT_EQ(AnswersAt(2500), Answers(0, 1));
}

TEST_F(StopRulesTest, ProgressLineEveryFifteenSecondsAboveTheNoiseLevel) {
  shared->display_flags = DISPLAY_MOVES | DISPLAY_MOVENUM;
  shared->next_progress_time = 1500;
  shared->move_number = 23;
  shared->root_side = 0;
  shared->nodes_per_second = 1500000;
  shared->noise_level = 500;
  shared->time_limit = 5000;
  shared->hard_time_limit = 9000;

  testing::internal::CaptureStdout();
  SetElapsed(1500);
  ShouldStopForTime(record_, 0);  // not after 15 s yet
  SetElapsed(1601);
  EXPECT_EQ(ShouldStopForTime(record_, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "                8    16.01   3/20*  23. ... Nf3     (1.5Mnps)             \r");
  EXPECT_EQ(shared->next_progress_time, 3000);

  // Pondering marks the line with "?"; below the noise level nothing shows.
  shared->pondering = 1;
  shared->root_side = 1;
  testing::internal::CaptureStdout();
  SetElapsed(3001);
  EXPECT_EQ(ShouldStopForTime(record_, 0), 0);
  record_->node_count = 400;
  SetElapsed(4600);
  ShouldStopForTime(record_, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "                8    30.01   3/20?  23. Nf3     (1.5Mnps)             \r");
  EXPECT_EQ(shared->next_progress_time, 4500);
}

// The allocation's targets as the rules see them: a fixed five seconds per
// move ends at five seconds, a normal control's target of 30 s stops a
// steady search at the next boundary and one in trouble at 3:30.
TEST_F(StopRulesTest, AllocatedTargetsDriveTheRules) {
  SetSharedDefaults(shared);
  shared->display_flags = 0;
  shared->iteration_number = 8;
  shared->root_count = 20;
  shared->root_list[0].status = TAKEN;
  shared->root_list[1].status = TAKEN;
  shared->root_best = shared->previous_root_best = 20;
  shared->root_lower = -20;
  shared->start_time = ClockCentiseconds();
  shared->search_time_limit = 500;
  AllocateMoveTime(SearchNormal);
  // Five seconds a move end 0.25 s early, in time for the interface's clock.
  EXPECT_EQ(AnswersAt(474), Answers(0, 0));
  EXPECT_EQ(AnswersAt(475), Answers(1, 1));

  shared->search_time_limit = 0;
  AllocateMoveTime(SearchNormal);
  EXPECT_EQ(AnswersAt(2999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(3000), Answers(0, 1));
  shared->root_best = -100;  // in trouble: time is bought up to 7 x T, the 3:30 limit
  EXPECT_EQ(AnswersAt(20999), Answers(0, 0));
  EXPECT_EQ(AnswersAt(21000), Answers(1, 1));
}

}  // namespace
