// Search statistics and time lines: the header, the no-moves lines, the trace
// banner, the fail-high and fail-low lines with their marks and the kibitz
// summary, the ply-1 node table and the end-of-search statistics.
#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "control/search_stats.h"
#include "eval/terms.h"
#include "search/search_test_support.h"

namespace {

// Time stands still unless a test moves it, so the printed times can be compared exactly. One
// centisecond is ten of these milliseconds: 500000 here reads as 50000 from ClockCentiseconds.
uint64_t fake_milliseconds = 0;
uint64_t FakeClock() { return fake_milliseconds; }

// Black to move here and White to move in kStart, so the tests cover both the "23. ... Nf6" and
// the "23. e4" form of a numbered move, and both signs of the bound marks.
constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The printing functions read the globals in shared, so the fixture fixes those that show up in
// the expected text: move number 23 becomes "23." and iteration 9 becomes the depth column.
class SearchStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    SetClockSourceForTesting(FakeClock);
    // Reset for each test because the fail-low test advances it, and before start_time is read, so
    // that elapsed times count from this value.
    fake_milliseconds = 500000;
    shared->start_time = ClockCentiseconds();
    shared->display_flags = 0xcff;
    shared->move_number = 23;
    shared->iteration_number = 9;
    predicted_moves = 0;
  }
  void TearDown() override {
    SetClockSourceForTesting(nullptr);
    shared->display_flags = 0;
    shared->move_number = 1;
    // The statistics test sets this to 0; it is a global, so later tests would otherwise see that
    // value.
    pawn_value = 100;
  }

  // Runs `print` between the start and end of a stdout capture and returns the text. Googletest
  // allows one stdout capture at a time, so `print` must not start another.
  template <typename F>
  static std::string Printed(F&& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(SearchStatsTest, HeaderAndNoMovesLinesPrintWithEitherVariationBit) {
  // Each bit is tried alone, which shows that one of the two is enough. The no-moves lines repeat
  // the header without the iteration number in brackets.
  for (int flags : {DISPLAY_CHANGES, DISPLAY_VARIATION}) {
    shared->display_flags = flags;
    EXPECT_EQ(Printed([] { PrintSearchHeader(3); }), "              depth   time  score   variation (3)\n");
    EXPECT_EQ(Printed([] { PrintNoMovesLines(); }),
              "              depth   time  score   variation\n"
              "                                    (no moves)\n");
  }
  shared->display_flags = DISPLAY_STATS | DISPLAY_GENERAL;
  EXPECT_EQ(Printed([] { PrintSearchHeader(3); }), "");
}

TEST_F(SearchStatsTest, IterationBannerIgnoresTheDisplayBits) {
  shared->display_flags = 0;
  EXPECT_EQ(Printed([] { PrintIterationBanner(7); }),
            "==================================\n"
            "=      search iteration  7       =\n"
            "==================================\n");
}

// The single bit gives 1, two bits give 3 and all three give M. The sign is White's view: a fail
// high is good for the side to move, so it is + for White and - for Black.
TEST_F(SearchStatsTest, FailHighLineMarksHowFarTheUpperBoundIsOpenFromWhitesSide) {
  // `line` is the whole printed line and `summary` the text left in shared->summary_text, which
  // has the move but neither depth, time nor mark.
  struct Case {
    const char* fen;
    const char* move;
    int32_t bits;
    const char* line;
    const char* summary;
  };
  const Case cases[] = {
      {kAfterE4, "g8f6", FAIL_HIGH_1, "                9     5.12     -1   23. ... Nf6!!\n", " 23. ... Nf6!!"},
      {kAfterE4, "g8f6", FAIL_HIGH_1 | FAIL_HIGH_2, "                9     5.12     -3   23. ... Nf6!!\n",
       " 23. ... Nf6!!"},
      {kAfterE4, "g8f6", FAIL_HIGH_1 | FAIL_HIGH_2 | FAIL_HIGH_3, "                9     5.12     -M   23. ... Nf6!!\n",
       " 23. ... Nf6!!"},
      {kStart, "e2e4", FAIL_HIGH_1, "                9     5.12     +1   23. e4!!\n", " 23. e4!!"},
      {kStart, "e2e4", FAIL_HIGH_1 | FAIL_HIGH_2, "                9     5.12     +3   23. e4!!\n", " 23. e4!!"},
      {kStart, "e2e4", FAIL_HIGH_1 | FAIL_HIGH_2 | FAIL_HIGH_3, "                9     5.12     +M   23. e4!!\n",
       " 23. e4!!"},
  };
  for (const Case& c : cases) {
    const int side = SetRootPosition(c.fen);
    SearchRecord* r = RootRecord();
    // The fail-high line takes its move from the root variation, while the bound bits come from
    // the root list entry. The lookup needs the position already set, since it searches that
    // position's moves.
    r->pv[1].path[1] = FindMoveByCoords(r, 1, side, c.move);
    shared->root_count = 1;
    shared->root_list[0].status = c.bits;
    // 512 centiseconds after the start print as 5.12; the clock itself has not moved, so the time
    // must come from end_time.
    shared->end_time = shared->start_time + 512;
    shared->output_above_noise = 1;
    EXPECT_EQ(Printed([&] { PrintFailHighLine(r, side, 100); }), c.line);
    EXPECT_STREQ(shared->summary_text, c.summary);
  }
  // Without move numbers; the fail-high line is a change, not a variation.
  shared->display_flags = DISPLAY_CHANGES;
  // end_time and root_count still hold the values the loop left, so the line shows 5.12 again.
  // Only the move number is gone, both from the line and from the summary.
  const int side = SetRootPosition(kAfterE4);
  SearchRecord* r = RootRecord();
  r->pv[1].path[1] = FindMoveByCoords(r, 1, side, "d7d5");
  shared->root_list[0].status = FAIL_HIGH_1;
  EXPECT_EQ(Printed([&] { PrintFailHighLine(r, side, 100); }), "                9     5.12     -1   d5!!\n");
  EXPECT_STREQ(shared->summary_text, " d5!!");
  shared->display_flags = DISPLAY_VARIATION;
  EXPECT_EQ(Printed([&] { PrintFailHighLine(r, side, 100); }), "");
}

// The signs are the reverse of the fail-high ones: a falling score for White is -, while a falling
// score for Black is good for White and gets +.
TEST_F(SearchStatsTest, FailLowLineMarksHowFarTheLowerBoundIsOpenFromWhitesSide) {
  struct Case {
    const char* fen;
    const char* move;
    int32_t bits;
    const char* line;
  };
  const Case cases[] = {
      {kStart, "g1f3", FAIL_LOW_1, "                9     1:05     -1   23. Nf3\n"},
      {kStart, "g1f3", FAIL_LOW_1 | FAIL_LOW_2, "                9     1:05     -3   23. Nf3\n"},
      {kStart, "g1f3", FAIL_LOW_1 | FAIL_LOW_2 | FAIL_LOW_3, "                9     1:05     -M   23. Nf3\n"},
      {kAfterE4, "e7e5", FAIL_LOW_1, "                9     1:05     +1   23. ... e5\n"},
      {kAfterE4, "e7e5", FAIL_LOW_1 | FAIL_LOW_2, "                9     1:05     +3   23. ... e5\n"},
      {kAfterE4, "e7e5", FAIL_LOW_1 | FAIL_LOW_2 | FAIL_LOW_3, "                9     1:05     +M   23. ... e5\n"},
  };
  // The time is the clock's now, not the last root event.
  fake_milliseconds += 65000;
  // An end_time equal to the start would print no elapsed time, so the expected 1:05 (6500
  // centiseconds) can only come from reading the clock.
  shared->end_time = shared->start_time;
  for (const Case& c : cases) {
    const int side = SetRootPosition(c.fen);
    SearchRecord* r = RootRecord();
    shared->root_count = 1;
    // The fields are nodes, move and status. Here the move itself comes from the root list, not
    // from the variation as in the fail-high line.
    shared->root_list[0] = {0, FindMoveByCoords(r, 1, side, c.move), c.bits};
    EXPECT_EQ(Printed([&] { PrintFailLowLine(r, side); }), c.line);
  }
  // The bit that lets the fail-high line through is not enough for this one.
  shared->display_flags = DISPLAY_CHANGES;
  const int side = SetRootPosition(kStart);
  EXPECT_EQ(Printed([&] { PrintFailLowLine(RootRecord(), side); }), "");
}

// The hi and low columns come from the `bits` argument and the reduce column from MAY_REDUCE in
// the current status. Any of the three fail bits sets its column to 1: the last move has
// FAIL_LOW_3 and FAIL_HIGH_1, so it shows 1 and 1.
TEST_F(SearchStatsTest, NodeTableShowsTheFailBitsOfTheIterationJustEnded) {
  const int side = SetRootPosition(kStart);
  SearchRecord* r = RootRecord();
  shared->root_count = 3;
  shared->root_list[0] = {500, FindMoveByCoords(r, 1, side, "e2e4"), STRONG_ALTERNATIVE};
  shared->root_list[1] = {300, FindMoveByCoords(r, 1, side, "d2d4"), MAY_REDUCE};
  shared->root_list[2] = {1234567, FindMoveByCoords(r, 1, side, "g1f3"), MAY_REDUCE | STRONG_ALTERNATIVE};
  // As they stood before the statuses were cut down.
  const int32_t bits[3] = {FAIL_HIGH_2 | FAIL_HIGH_1 | TAKEN, FAIL_LOW_1 | TAKEN, FAIL_LOW_3 | FAIL_HIGH_1};
  shared->display_flags = DISPLAY_NODES | DISPLAY_GENERAL;
  EXPECT_EQ(Printed([&] { PrintRootNodeTable(r, side, bits); }),
            "       move       nodes      hi/low   reduce\n"
            "         e4         500       1   0     0\n"
            "         d4         300       0   1     1\n"
            "        Nf3     1234567       1   1     1\n"
            "      total     1235367\n");
  // The rows need DISPLAY_GENERAL too; the total, 500 + 300 + 1234567, does not.
  shared->display_flags = DISPLAY_NODES;
  EXPECT_EQ(Printed([&] { PrintRootNodeTable(r, side, bits); }), "      total     1235367\n");
}

// Large counts are cut, not rounded, to a unit: 1500 gives 1K, 4321 gives 4K and 999 stays as it
// is, while 2000000 gives 2.0M. The node count n is printed in full.
TEST_F(SearchStatsTest, StatisticsLines) {
  SetRootPosition("4k3/8/8/8/8/8/8/3QK3 w - -");
  SearchRecord* r = RootRecord();
  r->ply_status[0].fifty_count = 17;
  r->node_count = 250000;
  r->cutoff_count = 60000;
  r->first_move_cutoffs = 54000;
  r->check_extensions = 1500;
  r->one_reply_extensions = 12;
  r->mate_threat_extensions = 3;
  r->passed_pawn_extensions = 0;
  r->reductions_tried = 2000000;
  r->reductions_done = 999;
  r->evaluations = 123456;
  r->egtb_probes = 4321;
  r->egtb_hits = 12;
  predicted_moves = 4;
  shared->end_time = shared->start_time + 300;
  shared->nodes_per_second = 83333;
  // 6100 centiseconds are 61 seconds, printed as 1:01.
  shared->elapsed_time = 6100;
  shared->smp_splits = 5;
  shared->smp_aborts = 1;
  shared->max_blocks_used = 7;
  const int mat = r->pos.material_evaluation / 100;
  ASSERT_GT(mat, 0);
  const std::string first = "              time=3.00  mat=" + std::to_string(mat) + "  n=250000  fh=90%  nps=83K\n";
  // 54001 x 100 / 60001: the ratio after both counters are raised by one.
  EXPECT_EQ(Printed([&] { PrintSearchStatistics(r); }),
            first + "              ext-> check=1K 1rep=12 mate=3 pp=0 reduce=2.0M/999\n"
                    "              predicted=4  evals=123K  50move=17  EGTBprobes=4K  hits=12\n"
                    "              SMP->  splits=5  aborts=1  data=7/512  elap=1:01\n");
  // Printing changes the record: both counters stay raised by one, so a second call would start
  // from 60001 and 54001.
  EXPECT_EQ(r->cutoff_count, 60001);
  EXPECT_EQ(r->first_move_cutoffs, 54001);

  // Only the first line without the extended bit; a pawn value of 0 divides
  // by nothing.
  shared->display_flags = DISPLAY_STATS;
  pawn_value = 0;
  // With both counters at 0 the raised values are 1 and 1, which gives 100% instead of a division
  // by zero. The material figure must stay the same as with a pawn value of 100.
  r->cutoff_count = 0;
  r->first_move_cutoffs = 0;
  EXPECT_EQ(Printed([&] { PrintSearchStatistics(r); }), first.substr(0, first.find("fh=")) + "fh=100%  nps=83K\n");
}

TEST_F(SearchStatsTest, FirstMoveShareDoesNotOverflowOnLongSearches) {
  SetRootPosition(kStart);
  SearchRecord* r = RootRecord();
  // Both counters fit in a signed 32-bit integer, but 1800000001 x 100 does not, so the product
  // has to be formed in a wider type to give 90%.
  r->cutoff_count = 2000000000;
  r->first_move_cutoffs = 1800000000;
  shared->display_flags = DISPLAY_STATS;
  const std::string shown = Printed([&] { PrintSearchStatistics(r); });
  EXPECT_NE(shown.find("  fh=90%"), std::string::npos) << shown;
}

}  // namespace
