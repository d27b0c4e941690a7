// Time allocation: a table of clock states and settings against the target
// and absolute limit the allocation rules give, with the line it prints.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/record_setup.h"
#include "control/time_alloc.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// A clock state; the defaults are 60 moves in 30 minutes at move 1, both
// clocks full, no increment, pondering on, a human opponent.
struct ClockCase {
  // Doubles as the test's name once the suite generator has replaced every character that is not a
  // letter or digit with an underscore, so two rows must still differ after that. The extremes
  // test streams it into its failure messages instead.
  const char* name;
  // Takes three values in the rows: 0 for a normal control, 1 for sudden death, and 2, which
  // expects the normal base of 3000 but a line without the "time surplus" part.
  int sudden_death = 0;
  // Clocks, increments, targets and limits are in centiseconds: 180000 is 30 minutes, and spread
  // over 60 moves it gives the 3000 of the nominal row.
  int engine_clock = 180000;
  // Rows in the table that change the engine's clock set this one too. Left at 30 minutes it would
  // make the engine look far behind, and 4000 against 40000 already cuts the target from 137 to 5.
  int opponent_clock = 180000;
  int increment = 0;
  // May be 0. With no second control moves either, a clock of 50000 expects 9000, three times the
  // average of 3000, and a limit of half the clock.
  int moves_to_control = 60;
  int control_moves = 60;
  // Together with control_moves this gives the average per move, 180000 / 60 = 3000, against which
  // a surplus is measured.
  int control_time = 180000;
  int second_control_moves = 30;
  // The second control has the same average as the first, 90000 / 30 = 3000. At move 61 with
  // 100000 on the clock and 30 moves to go, the surplus is 100000 - 30 * 3000 = 10000, shown as
  // 1:40.
  int second_control_time = 90000;
  // The rows about the second control use 61, the first move past the 60 of control_moves.
  int move_number = 1;
  // A reserve per move, not per game: 100 over 60 moves takes 6000 off the clock, so the target is
  // 174000 / 60 = 2900 and the limit 7 * 2900 = 20300.
  int operator_time = 0;
  // A surplus below this is shown but not spent. With a surplus of 10000, a threshold of 0 gives
  // 100000 / 30 = 3333, while 20000 keeps the target at 3000.
  int surplus_threshold = 0;
  // Turning this off scales the target to three quarters, 3000 to 2250, and leaves the nominal
  // limit at 21000.
  int ponder = 1;
  // A signed percentage applied to the target but not to the limit: 20 turns 3000 into 3600 and
  // -50 turns it into 1500, both with a limit of 21000.
  int usage = 0;
  // Zero means no fixed time. For 500 the target is 500 - 10 - 500 / 32 = 475 in whole
  // centiseconds, and the limit equals the target.
  int fixed_time = 0;
  // The one input that Apply does not store, because it is the argument of AllocateMoveTime. A
  // puzzle search expects a tenth of the usual target, 300 for 3000, a limit of three times that,
  // and no output.
  int kind = SearchNormal;
  // Cuts the target to a tenth as a puzzle search does, but the line is still printed: a fixed 500
  // gives 475 / 10 = 47 and a limit of 3 * 47 = 141.
  int book_search = 0;
  // Either this or tournament switches off the reduction for being behind on time. Without them
  // the same clocks expect 137 / 24 = 5.
  int computer = 0;
  int tournament = 0;
  // At 10 the rows stay clear of the adjustments for the first moves out of book. With an
  // increment, a value of 1 expects 720 where 5 expects 600.
  int moves_since_book = 10;
  // Sizes the extra time after the book and at 0 gives none. With 100 and a span of 10, the extra
  // is 3000 * 11 / 10 = 3300 at the first move and 3000 * 6 / 10 = 1800 five moves later.
  int timebook_percent = 0;
  // The number of moves over which the extra shrinks. With 300 percent and a span of 4 the extra
  // comes to 11250 and is printed as 1:52, yet the target is held at 9000.
  int timebook_span = 0;
  // Expected to change nothing but the tag at the end of the line; target and limit match the
  // nominal row.
  int easy_move = 0;
  // Expected.
  int target;
  // Not necessarily above the target. Half the clock caps it, so a clock of 500 expects a limit of
  // 250 beside a target of 360.
  int hard;
  // The complete captured output, compared exactly, blanks and newline included; an empty string
  // requires silence. The printed target can differ from the stored one: the row with a one
  // centisecond increment prints 0.00 and stores 1.
  const char* line;
  // Needed because the allocation can change usage_percent. A row that sets usage has to state the
  // result: it normally survives, but the very low clock prints (20) and then leaves 0.
  int usage_after = 0;
};

// Designated initializers must follow the declaration order of ClockCase, and whatever a row omits
// keeps its default. A row therefore names just what sets it apart from the nominal control, plus
// the expected results.
const ClockCase clock_cases[] = {
    {.name = "nominal control",
     .target = 3000, .hard = 21000,
     .line = "              time surplus   0.00  time limit 30.00 (+0.00) (3:30)\n"},
    {.name = "pondering off spends three quarters",
     .ponder = 0,
     .target = 2250, .hard = 21000,
     .line = "              time surplus   0.00  time limit 22.50 (+0.00) (3:30)\n"},
    {.name = "sudden death",
     .sudden_death = 1, .engine_clock = 30000, .opponent_clock = 30000,
     .target = 1034, .hard = 7238,
     .line = "              time limit 10.34 (+0.00) (1:12)\n"},
    {.name = "sudden death with pondering off",
     .sudden_death = 1, .engine_clock = 35000, .opponent_clock = 35000, .ponder = 0,
     .target = 750, .hard = 7000,
     .line = "              time limit 7.50 (+0.00) (1:10)\n"},
    {.name = "sudden death with increment, low clock, just out of book",
     .sudden_death = 1, .engine_clock = 500, .opponent_clock = 500, .increment = 300, .moves_since_book = 0,
     .target = 360, .hard = 250,
     .line = "              time limit 3.60 (+0.00) (2.50)\n"},
    {.name = "sudden death with increment, clock below three seconds",
     .sudden_death = 1, .engine_clock = 250, .opponent_clock = 250, .increment = 300,
     .target = 150, .hard = 125,
     .line = "              time limit 1.50 (+0.00) (1.25)\n"},
    {.name = "a few seconds and a small increment spend a share of the clock",
     .sudden_death = 1, .engine_clock = 500, .opponent_clock = 500, .increment = 5, .ponder = 0,
     .target = 16, .hard = 147,
     .line = "              time limit 0.16 (+0.00) (1.47)\n"},
    {.name = "below six seconds with thirty increments left",
     .sudden_death = 1, .engine_clock = 450, .opponent_clock = 450, .increment = 10, .ponder = 0,
     .target = 19, .hard = 138,
     .line = "              time limit 0.19 (+0.00) (1.38)\n"},
    {.name = "fewer than thirty increments left live on the increment",
     .sudden_death = 1, .engine_clock = 250, .opponent_clock = 250, .increment = 10, .ponder = 0,
     .target = 7, .hard = 70,
     .line = "              time limit 0.07 (+0.00) (0.70)\n"},
    {.name = "fewer than fifteen increments left spend half of it",
     .sudden_death = 1, .engine_clock = 120, .opponent_clock = 120, .increment = 10, .ponder = 0,
     .target = 3, .hard = 35,
     .line = "              time limit 0.03 (+0.00) (0.35)\n"},
    {.name = "half of a one centisecond increment never spends more than a longer clock",
     .sudden_death = 1, .engine_clock = 10, .opponent_clock = 10, .increment = 1, .ponder = 0,
     .target = 1, .hard = 3,
     .line = "              time limit 0.00 (+0.00) (0.03)\n"},
    {.name = "sudden death with increment, full clock",
     .sudden_death = 1, .engine_clock = 60000, .opponent_clock = 60000, .increment = 500,
     .target = 3108, .hard = 18108,
     .line = "              time limit 31.08 (+0.00) (3:01)\n"},
    {.name = "increment in a normal control",
     .engine_clock = 12000, .opponent_clock = 12000, .increment = 500, .moves_to_control = 40, .control_moves = 40,
     .control_time = 12000, .moves_since_book = 1,
     .target = 720, .hard = 3720,
     .line = "              time surplus   0.00  time limit 7.20 (+0.00) (37.20)\n"},
    {.name = "increment later in the game",
     .engine_clock = 12000, .opponent_clock = 12000, .increment = 500, .moves_to_control = 40, .control_moves = 40,
     .control_time = 12000, .moves_since_book = 5,
     .target = 600, .hard = 3600,
     .line = "              time surplus   0.00  time limit 6.00 (+0.00) (36.00)\n"},
    {.name = "second control with a surplus",
     .engine_clock = 100000, .opponent_clock = 100000, .moves_to_control = 30, .move_number = 61,
     .target = 3333, .hard = 23331,
     .line = "              time surplus   1:40  time limit 33.33 (+0.00) (3:53)\n"},
    {.name = "second control, surplus below the threshold",
     .engine_clock = 100000, .opponent_clock = 100000, .moves_to_control = 30, .move_number = 61,
     .surplus_threshold = 20000,
     .target = 3000, .hard = 21000,
     .line = "              time surplus   1:40  time limit 30.00 (+0.00) (3:30)\n"},
    {.name = "operator reserve",
     .operator_time = 100,
     .target = 2900, .hard = 20300,
     .line = "              time surplus   0.00  time limit 29.00 (+0.00) (3:23)\n"},
    {.name = "usage adds its percentage",
     .usage = 20,
     .target = 3600, .hard = 21000,
     .line = "              time surplus   0.00  time limit 36.00 (+0.00) (3:30)/(20)\n", .usage_after = 20},
    {.name = "usage takes its percentage",
     .usage = -50,
     .target = 1500, .hard = 21000,
     .line = "              time surplus   0.00  time limit 15.00 (+0.00) (3:30)/(-50)\n", .usage_after = -50},
    {.name = "first moves out of book get extra time",
     .moves_since_book = 0, .timebook_percent = 100, .timebook_span = 10,
     .target = 6300, .hard = 21000,
     .line = "              time surplus   0.00  time limit 1:03 (+33.00) (3:30)\n"},
    {.name = "the extra fades move by move",
     .moves_since_book = 5, .timebook_percent = 100, .timebook_span = 10,
     .target = 4800, .hard = 21000,
     .line = "              time surplus   0.00  time limit 48.00 (+18.00) (3:30)\n"},
    {.name = "normal control caps the extra at three moves' time",
     .moves_since_book = 0, .timebook_percent = 300, .timebook_span = 4,
     .target = 9000, .hard = 21000,
     .line = "              time surplus   0.00  time limit 1:30 (+1:52) (3:30)\n"},
    {.name = "behind on time by a factor of eight",
     .sudden_death = 1, .engine_clock = 4000, .opponent_clock = 40000,
     .target = 5, .hard = 959,
     .line = "tolvar is behind  8.0 on time, reducing by 1/24.\n"
             "              time limit 0.05 (+0.00) (9.59)\n"},
    {.name = "behind, but against a computer",
     .sudden_death = 1, .engine_clock = 4000, .opponent_clock = 40000, .computer = 1,
     .target = 137, .hard = 959,
     .line = "              time limit 1.37 (+0.00) (9.59)\n"},
    {.name = "behind, but in tournament mode",
     .sudden_death = 1, .engine_clock = 4000, .opponent_clock = 40000, .tournament = 1,
     .target = 137, .hard = 959,
     .line = "              time limit 1.37 (+0.00) (9.59)\n"},
    {.name = "low clock quarters the target",
     .sudden_death = 1, .engine_clock = 1500, .opponent_clock = 2000,
     .target = 12, .hard = 357,
     .line = "              time limit 0.12 (+0.00) (3.57)\n"},
    {.name = "low clock halves the target",
     .sudden_death = 1, .engine_clock = 2500, .opponent_clock = 2900,
     .target = 43, .hard = 602,
     .line = "              time limit 0.43 (+0.00) (6.02)\n"},
    {.name = "very low clock leaves one centisecond and clears usage",
     .sudden_death = 1, .engine_clock = 900, .opponent_clock = 1000, .usage = 20,
     .target = 1, .hard = 217,
     .line = "              time limit 0.01 (+0.00) (2.17)/(20)\n", .usage_after = 0},
    // A fixed time ends a tenth of a second and a thirty-second part of it
    // early, so the move is in before the interface's clock runs out; at
    // most half of a very short time goes.
    {.name = "fixed time per move",
     .fixed_time = 500,
     .target = 475, .hard = 475,
     .line = "              time surplus   0.00  time limit 4.75 (+0.00) (4.75)\n"},
    {.name = "two seconds a move",
     .fixed_time = 200,
     .target = 184, .hard = 184,
     .line = "              time surplus   0.00  time limit 1.84 (+0.00) (1.84)\n"},
    {.name = "a minute a move keeps two seconds",
     .fixed_time = 6000,
     .target = 5803, .hard = 5803,
     .line = "              time surplus   0.00  time limit 58.03 (+0.00) (58.03)\n"},
    {.name = "a tenth of a second a move keeps half",
     .fixed_time = 10,
     .target = 5, .hard = 5,
     .line = "              time surplus   0.00  time limit 0.05 (+0.00) (0.05)\n"},
    {.name = "fixed time, book search",
     .fixed_time = 500, .book_search = 1,
     .target = 47, .hard = 141,
     .line = "              time surplus   0.00  time limit 0.47 (+0.00) (1.41)\n"},
    {.name = "fixed time, puzzle search prints nothing",
     .fixed_time = 500, .kind = SearchPuzzle,
     .target = 47, .hard = 141,
     .line = ""},
    {.name = "puzzle search in a normal control",
     .kind = SearchPuzzle,
     .target = 300, .hard = 900,
     .line = ""},
    {.name = "sudden death after the control counts as normal for the base",
     .sudden_death = 2,
     .target = 3000, .hard = 21000,
     .line = "              time limit 30.00 (+0.00) (3:30)\n"},
    {.name = "easy move is shown",
     .easy_move = 1,
     .target = 3000, .hard = 21000,
     .line = "              time surplus   0.00  time limit 30.00 (+0.00) (3:30) [easy move]\n"},
    {.name = "no moves left to the control and none in the second control",
     .engine_clock = 50000, .opponent_clock = 50000, .moves_to_control = 0, .second_control_moves = 0,
     .move_number = 61,
     .target = 9000, .hard = 25000,
     .line = "              time surplus   0.00  time limit 1:30 (+0.00) (4:10)\n"},
    {.name = "a control of zero moves",
     .engine_clock = 50000, .opponent_clock = 50000, .moves_to_control = 0, .control_moves = 0,
     .target = 50000, .hard = 25000,
     .line = "              time surplus   0.00  time limit 8:20 (+0.00) (4:10)\n"},
};

// Runs once per row of clock_cases. The inputs live in globals that outlast a test, so the fixture
// restores them and no row depends on the one before it.
class TimeAllocationTest : public ::testing::TestWithParam<ClockCase> {
 protected:
  void SetUp() override { InitTestEnvironment(); }
  void TearDown() override {
    SetSharedDefaults(shared);
    // These three are variables of their own, outside the shared record, so resetting that record
    // does not cover them.
    ponder = 1;
    usage_percent = 0;
    tournament_mode = 0;
  }
};

// Writes every input field except kind, including those at their defaults. The extremes test
// relies on this, since it runs its cases in a loop without a reset in between. A new input field
// must be copied here or its rows will test nothing.
void Apply(const ClockCase& c) {
  shared->sudden_death = c.sudden_death;
  shared->engine_clock = c.engine_clock;
  shared->opponent_clock = c.opponent_clock;
  shared->clock_increment = c.increment;
  shared->moves_to_control = c.moves_to_control;
  shared->control_moves = c.control_moves;
  shared->control_time = c.control_time;
  shared->second_control_moves = c.second_control_moves;
  shared->second_control_time = c.second_control_time;
  shared->move_number = c.move_number;
  shared->operator_time = c.operator_time;
  shared->surplus_threshold = c.surplus_threshold;
  shared->search_time_limit = c.fixed_time;
  shared->book_search = c.book_search;
  shared->opponent_is_computer = c.computer;
  shared->moves_since_book = c.moves_since_book;
  shared->timebook_percent = c.timebook_percent;
  shared->timebook_span = c.timebook_span;
  shared->easy_move = c.easy_move;
  // Sets this bit alone, so the captured text is the allocation's line and nothing that depends on
  // other display bits.
  shared->display_flags = DISPLAY_GENERAL;
  ponder = c.ponder;
  usage_percent = c.usage;
  tournament_mode = c.tournament;
}

TEST_P(TimeAllocationTest, TargetLimitAndLine) {
  const ClockCase& c = GetParam();
  Apply(c);
  testing::internal::CaptureStdout();
  AllocateMoveTime(c.kind);
  // The capture ends before the first check because gtest reports failures on stdout; a report
  // made during the capture would be swallowed and mixed into the compared text.
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_EQ(shared->time_limit, c.target);
  EXPECT_EQ(shared->hard_time_limit, c.hard);
  EXPECT_EQ(shown, c.line);
  EXPECT_EQ(usage_percent, c.usage_after);
}

INSTANTIATE_TEST_SUITE_P(ClockStates, TimeAllocationTest, ::testing::ValuesIn(clock_cases),
                         [](const ::testing::TestParamInfo<ClockCase>& param_info) {
                           std::string name;
                           for (const char* p = param_info.param.name; *p; ++p) {
                             // Test names may hold only letters, digits and underscores, so
                             // "increment, low clock" becomes "increment__low_clock". The cast
                             // matters because isalnum is undefined for a negative char.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Clocks and counts far beyond any game, as typed or sent: the target stays
// a usable time and the absolute limit never above half the clock.
TEST(TimeAllocationExtremes, ArithmeticBeyondThirtyTwoBitsStaysInRange) {
  // A plain TEST has no fixture, so the setup here and the resets at the end are done by hand.
  InitTestEnvironment();
  // Only the ranges are checked here, not a target or a line.
  const ClockCase cases[] = {
      {.name = "operator reserve times the moves", .operator_time = -324818328, .target = 0, .hard = 0,
       .line = ""},
      {.name = "reserve larger than the clock", .moves_to_control = 100000, .operator_time = 100000000,
       .target = 0, .hard = 0, .line = ""},
      {.name = "clock difference", .engine_clock = 1641092112, .operator_time = -1474838480, .target = 0,
       .hard = 0, .line = ""},
      {.name = "huge increment", .sudden_death = 1, .engine_clock = 2147483647, .increment = 2147483647,
       .moves_to_control = 1000, .target = 0, .hard = 0, .line = ""},
      {.name = "huge control", .engine_clock = 2147483647, .opponent_clock = -2147483647 - 1,
       .increment = 2147483647, .moves_to_control = 1, .control_moves = 1, .control_time = 2147483647,
       .second_control_time = 2147483647, .move_number = 5, .usage = 50, .moves_since_book = 0,
       .timebook_percent = 500, .timebook_span = 30, .target = 0, .hard = 0, .line = ""},
  };
  for (const ClockCase& c : cases) {
    Apply(c);
    testing::internal::CaptureStdout();
    AllocateMoveTime(SearchNormal);
    // Fetched to end the capture and then dropped, as the cases carry no meaningful line. Without
    // this call the next round could not start a new capture.
    testing::internal::GetCapturedStdout();
    EXPECT_GE(shared->time_limit, 1) << c.name;
    // The bound is 536870911, so even four times the target still fits in a 32-bit int.
    EXPECT_LE(shared->time_limit, INT32_MAX / 4) << c.name;
    // Uses the case's own clock, so for the default 180000 the limit may be at most 90000. There
    // is no lower bound on the limit here.
    EXPECT_LE(shared->hard_time_limit, c.engine_clock / 2) << c.name;
  }
  SetSharedDefaults(shared);
  ponder = 1;
  // The last case sets usage to 50, which would otherwise leak into later tests. tournament_mode
  // needs no reset, since no case here sets it and Apply last wrote 0.
  usage_percent = 0;
}

// The line goes only where the general display bit allows it.
TEST(TimeAllocationOutput, LineFollowsTheGeneralDisplayBit) {
  InitTestEnvironment();
  // The defaults of the shared record stand in for Apply here; they describe the same control as
  // the nominal row, hence the 3000 expected below.
  SetSharedDefaults(shared);
  shared->display_flags = 0;
  testing::internal::CaptureStdout();
  AllocateMoveTime(SearchNormal);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Shows that silence affects the output alone: the target is still computed and stored with
  // every display bit cleared.
  EXPECT_EQ(shared->time_limit, 3000);
  SetSharedDefaults(shared);
}

}  // namespace
