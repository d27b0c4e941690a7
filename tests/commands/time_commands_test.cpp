// Time-control commands: the controls, the clocks, the limits, and move
// counts that never become a divisor of zero.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/input.h"
#include "base/record_setup.h"
#include "commands/handlers.h"
#include "commands/processor.h"
#include "records/globals.h"
#include "records/shared.h"
#include "test_support.h"

namespace {

// Output is captured only around ProcessCommand and its return code is dropped. Tests that need
// CommandBusy call ProcessCommand themselves.
std::string Exec(const std::string& line) {
  std::strcpy(command_line, line.c_str());
  testing::internal::CaptureStdout();
  ProcessCommand(RootRecord());
  return testing::internal::GetCapturedStdout();
}

// The tests fill this by position, so the field order must match their brace lists. Times are in
// hundredths of a second, and clocks holds one value expected on both sides' clocks.
struct Control {
  int control_moves, control_time, second_moves, second_time, increment, sudden_death, moves_to_control, clocks;
};

// The initialisers follow the field order of Control. The clock is read from the engine's side,
// and ExpectControl compares the opponent's separately.
Control Now() {
  const SharedRecord* s = shared;
  return {s->control_moves,   s->control_time,    s->second_control_moves, s->second_control_time,
          s->clock_increment, s->sudden_death,    s->moves_to_control,     s->engine_clock};
}

// Fields are compared one by one so that a failure names the field and the command line. Use it
// only where both clocks should be equal, since opponent_clock is held to the same number.
void ExpectControl(const Control& want, const std::string& line) {
  Control got = Now();
  EXPECT_EQ(got.control_moves, want.control_moves) << line;
  EXPECT_EQ(got.control_time, want.control_time) << line;
  EXPECT_EQ(got.second_moves, want.second_moves) << line;
  EXPECT_EQ(got.second_time, want.second_time) << line;
  EXPECT_EQ(got.increment, want.increment) << line;
  EXPECT_EQ(got.sudden_death, want.sudden_death) << line;
  EXPECT_EQ(got.moves_to_control, want.moves_to_control) << line;
  EXPECT_EQ(got.clocks, want.clocks) << line;
  EXPECT_EQ(shared->opponent_clock, want.clocks) << line;
}

// A line and what the engine answers to it.
struct LineAnswer {
  const char* line;
  const char* out;
};
constexpr const char* kLevelUsage = "usage:  level <nmoves> <stime> <inc>\n";
constexpr const char* kTimeUsage = "usage:  time [sd|<moves> <minutes> [sd|<moves> <minutes> [<increment>]]]\n";

// TearDown resets the shared record in one call, but the mode, the search limits, ponder,
// usage_percent and time_forfeits are separate globals and have to be put back one at a time.
struct TimeFixture : testing::Test {
  void SetUp() override {
    InitTestEnvironment();
    shared->display_flags = 0xcff;
  }
  void TearDown() override {
    // The mode decides what "time" means: a clock reading from the interface when set, a time
    // control when clear. Leaving it set would break the console tests.
    xboard_mode = 0;
    SetSharedDefaults(shared);
    search_depth_limit = 0;
    search_node_limit = 0;
    ponder = 1;
    usage_percent = 0;
    time_forfeits = 0;
  }
};

TEST_F(TimeFixture, LevelAndConsoleTimeSetTheControl) {
  struct Case {
    const char* line;
    Control control;
    const char* out;
  };
  // Five minutes are 5 * 60 * 100 = 30000. A move count of 0 is stored as 1000 with sudden_death
  // 1, and a sudden death second control after a normal first one gives 2. The base "0:30" is 30
  // seconds, or 3000, and prints as 0 minutes. The refused "level 40 5" repeats the numbers of the
  // row before it, because nothing may change.
  const Case cases[] = {
      {"level 40 5 0", {40, 30000, 40, 30000, 0, 0, 40, 30000},
       "40 moves/5 minutes primary time control\n40 moves/5 minutes secondary time control\n"},
      {"level 0 2 12", {1000, 12000, 1000, 12000, 1200, 1, 1000, 12000},
       " game/2 minutes primary time control\nincrement 12 seconds.\n"},
      // The base as minutes:seconds and a fractional increment, as interfaces send them.
      {"level 40 0:30 0", {40, 3000, 40, 3000, 0, 0, 40, 3000},
       "40 moves/0 minutes primary time control\n40 moves/0 minutes secondary time control\n"},
      {"level 0 0:10 0.1", {1000, 1000, 1000, 1000, 10, 1, 1000, 1000},
       " game/0 minutes primary time control\nincrement 0 seconds.\n"},
      {"level 40 5", {1000, 1000, 1000, 1000, 10, 1, 1000, 1000}, "usage:  level <nmoves> <stime> <inc>\n"},
      {"time", {60, 180000, 60, 180000, 0, 0, 60, 180000},
       "60 moves/30 minutes primary time control\n60 moves/30 minutes secondary time control\n"},
      {"time 40 120 sd 60 30", {40, 720000, 1000, 360000, 3000, 2, 40, 720000},
       "40 moves/120 minutes primary time control\ngame/60 minutes secondary time control\n"
       "increment 30 seconds.\n"},
      // Zero moves is the rest of the game, never a divisor of zero.
      {"time sd 60", {1000, 360000, 1000, 360000, 0, 1, 1000, 360000}, " game/60 minutes primary time control\n"},
      {"time 0 30", {1000, 180000, 1000, 180000, 0, 1, 1000, 180000}, " game/30 minutes primary time control\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Exec(c.line), c.out) << c.line;
    ExpectControl(c.control, c.line);
  }
  // A bare "time" also sets the surplus threshold, here to 30000, which is five minutes. It is run
  // again so that the value is checked straight after the command that sets it.
  Exec("time");
  EXPECT_EQ(shared->surplus_threshold, 30000);
}

TEST_F(TimeFixture, ClocksFromTheInterfaceAndTheConsole) {
  xboard_mode = 1;
  // In this mode the number is already in hundredths of a second and goes to the engine's clock
  // unconverted.
  Exec("time 30000");
  EXPECT_EQ(shared->engine_clock, 30000);
  EXPECT_EQ(Exec("otim 1234"), "");
  EXPECT_EQ(shared->opponent_clock, 1234);
  // With engine_side at 1 the opponent is Black, so an opponent clock of 0 is claimed as a win for
  // White. The claim is made only while the flag setting is on.
  shared->engine_side = 1;
  Exec("flag on");
  EXPECT_EQ(Exec("otime 0"), "1-0 {Black ran out of time}\n");
  Exec("flag off");
  EXPECT_EQ(Exec("otime 0"), "");
  xboard_mode = 0;
  // These arguments are in seconds: 60 becomes 6000 and 30 becomes 3000. The first goes to the
  // engine here because engine_side is still 1.
  Exec("timeleft 60 30");
  EXPECT_EQ(shared->engine_clock, 6000);
  EXPECT_EQ(shared->opponent_clock, 3000);
  shared->operator_time = 540000;
  shared->moves_to_control = 12;
  // "1:30" is read as hours and minutes here: 90 minutes are 540000 hundredths. The command also
  // resets the operator time and reports it.
  EXPECT_EQ(Exec("clock 1:30"),
            "ERROR:  remaining time less than operator time\nERROR:  resetting operator time to 0:00.\n"
            "ERROR:  use \"operator n\" command to correct.\n"
            "time remaining   1:30 (Tolvar)    0:00 (opponent).\n12 moves to next time control (Tolvar)\n");
  EXPECT_EQ(shared->engine_clock, 540000);
  EXPECT_EQ(shared->operator_time, 0);
  Exec("settc 0 10 20");
  // Zero moves again becomes 1000, and the ten minutes are stored as 60000.
  EXPECT_EQ(shared->moves_to_control, 1000);
  EXPECT_EQ(shared->engine_clock, 60000);
}

TEST_F(TimeFixture, LimitsAndAllocatorSettings) {
  struct Case {
    const char* line;
    const char* out;
  };
  // Usage is clamped to 50 percent either way. "operator 1:30" is minutes and seconds, giving 90
  // seconds, unlike the clock command, where the same text means 90 minutes. "surplus 2 3" has one
  // argument too many and just reports the current value.
  const Case cases[] = {
      {"st 2.5", "search time set to 2.50.\n"},
      {"sd 7", "search depth set to 7.\n"},
      {"depth", "usage:  depth <n>\n"},
      {"sn 5000", "search nodes set to 5000.\n"},
      {"timebook 600 10", "ERROR, factor must be >= 0 and <= 500\n"},
      {"usage 80", "time usage up front set to 50 percent increase/(-)decrease.\n"},
      {"usage -80", "time usage up front set to -50 percent increase/(-)decrease.\n"},
      {"operator 1:30", "reserving 90 seconds per move for operator overhead.\n"},
      {"surplus 2 3", "time surplus set to   0.00.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Exec(c.line), c.out) << c.line;
  EXPECT_EQ(shared->search_time_limit, 250);
  EXPECT_EQ(search_depth_limit, 7);
  EXPECT_EQ(search_node_limit, 5000);
  EXPECT_EQ(ponder, 0);
  // The factor of 600 is refused, so the percentage stays 0, yet the span of 10 from the same line
  // is kept.
  EXPECT_EQ(shared->timebook_percent, 0);
  EXPECT_EQ(shared->timebook_span, 10);
  EXPECT_EQ(usage_percent, -50);
  EXPECT_EQ(shared->operator_time, 9000);
}

TEST_F(TimeFixture, NegativeOrUnreadableValuesGetTheUsageLineAndChangeNothing) {
  const LineAnswer cases[] = {
      {"level -40 5 0", kLevelUsage}, {"level 40 -5 0", kLevelUsage}, {"level 40 5 -2", kLevelUsage},
      {"level forty 5 0", kLevelUsage}, {"level 40 5x 0", kLevelUsage}, {"level 40 0:x 0", kLevelUsage},
      {"time -40 5", kTimeUsage},       {"time 40 five", kTimeUsage},   {"time 40 5 sd -30", kTimeUsage},
      {"time 40 5 30 60 -1", kTimeUsage}, {"st -2", "usage:  st <time>\n"},  {"st soon", "usage:  st <time>\n"},
      {"st 1.2.3", "usage:  st <time>\n"}, {"sd -3", "usage:  sd <depth>\n"}, {"sd deep", "usage:  sd <depth>\n"},
      {"depth 4x", "usage:  depth <n>\n"},
  };
  for (const LineAnswer& c : cases) {
    EXPECT_EQ(Exec(c.line), c.out) << c.line;
    // These are the starting values: 60 moves in 30 minutes, then 30 moves in 15. Checking them
    // after each line shows that a bad later argument does not leave earlier ones half applied.
    ExpectControl({60, 180000, 30, 90000, 0, 0, 60, 180000}, c.line);
    EXPECT_EQ(shared->search_time_limit, 0) << c.line;
    EXPECT_EQ(search_depth_limit, 0) << c.line;
  }
  // An interface's clock may be negative once its flag has fallen; junk is refused.
  xboard_mode = 1;
  EXPECT_EQ(Exec("time -25"), "");
  EXPECT_EQ(shared->engine_clock, -25);
  EXPECT_EQ(Exec("time soon"), "usage:  time <time(unit=.01 secs)>\n");
  EXPECT_EQ(shared->engine_clock, -25);
}

TEST_F(TimeFixture, TimesTooLargeForTheClockGetTheUsageLineAndChangeNothing) {
  const char* clock_usage = "usage:  clock [<tolvar minutes> [<opponent minutes>]]\n";
  const char* settc_usage = "usage:  settc <moves> <ctime> <otime>\n";
  const char* operator_usage = "usage:  operator <seconds>\n";
  const char* timeleft_usage = "usage:  timeleft <wtime> <btime>\n";
  // The bound is 100000000 hundredths, or 1000000 seconds. 16666 minutes make 99996000 and fit,
  // while 16667 make 100002000 and do not. Mixed forms are added up first: "278:0" on the clock is
  // 16680 minutes, and a level base of "16666:60" is 16667. Move counts stop at 100000.
  const LineAnswer cases[] = {
      // The clock holds at most 16666 minutes (about eleven days).
      {"clock 16667", clock_usage},
      {"clock 666666666", clock_usage},
      {"clock 1 90720000:0", clock_usage},
      {"clock 1:2 1674117088:1662777472:961633976", clock_usage},
      {"clock 278:0", clock_usage},
      {"settc 40 99999999 1", settc_usage},
      {"settc 40 1 333333333", settc_usage},
      {"settc 99999999999 1 1", settc_usage},
      {"settc many 1 1", settc_usage},
      {"operator 1431655766", operator_usage},
      {"operator 1000001", operator_usage},
      {"operator 16667:0", operator_usage},
      {"operator", operator_usage},
      {"surplus 1431655765", "usage:  surplus <minutes>\n"},
      {"surplus -3", "usage:  surplus <minutes>\n"},
      {"timeleft 1000001 60", timeleft_usage},
      {"timeleft 60 -21474837", timeleft_usage},
      {"timeleft 60 soon", timeleft_usage},
      {"level 40 16667 0", kLevelUsage},
      {"level 40 16666:60 0", kLevelUsage},
      {"level 40 5 1000001", kLevelUsage},
      {"level 100001 5 0", kLevelUsage},
      {"level 2147483648 5 0", kLevelUsage},
      {"time 40 16667", kTimeUsage},
      {"time 100001 5", kTimeUsage},
      {"time 40 5 30 60 1000001", kTimeUsage},
      {"st 1000000.01", "usage:  st <time>\n"},
      {"st 99999999999999999999999", "usage:  st <time>\n"},
  };
  for (const LineAnswer& c : cases) {
    EXPECT_EQ(Exec(c.line), c.out) << c.line;
    ExpectControl({60, 180000, 30, 90000, 0, 0, 60, 180000}, c.line);
    EXPECT_EQ(shared->operator_time, 0) << c.line;
    EXPECT_EQ(shared->surplus_threshold, 0) << c.line;
    EXPECT_EQ(shared->search_time_limit, 0) << c.line;
  }
  // The interface's clocks: within the limit either way, negative after a flag.
  xboard_mode = 1;
  struct ClockCase {
    const char* line;
    bool refused;
    int clock;
  };
  // The rows build on each other: a refused line must show the clock set by the last accepted one.
  // Both limits are inclusive, and the values beyond the range of an int must be refused, not
  // wrapped.
  const ClockCase clocks[] = {
      {"time 100000000", false, 100000000},       {"time 100000001", true, 100000000},
      {"time -100000000", false, -100000000},     {"time -2147483648", true, -100000000},
      {"time 99999999999999999999", true, -100000000},
  };
  for (const ClockCase& c : clocks) {
    EXPECT_EQ(Exec(c.line), c.refused ? "usage:  time <time(unit=.01 secs)>\n" : "") << c.line;
    EXPECT_EQ(shared->engine_clock, c.clock) << c.line;
  }
  EXPECT_EQ(Exec("otim -100000000"), "");
  EXPECT_EQ(shared->opponent_clock, -100000000);
  EXPECT_EQ(Exec("otim 2147483647"), "usage:  otime <time(unit=.01 secs))>\n");
  EXPECT_EQ(Exec("otim later"), "usage:  otime <time(unit=.01 secs))>\n");
  EXPECT_EQ(shared->opponent_clock, -100000000);
  // The largest times each command takes.
  xboard_mode = 0;
  // 277 hours and 46 minutes are 277 * 60 + 46 = 16666 minutes, so both notations reach the same
  // largest clock of 99996000.
  Exec("clock 16666 277:46");
  EXPECT_EQ(shared->engine_clock, 99996000);
  EXPECT_EQ(shared->opponent_clock, 99996000);
  Exec("operator 1000000");
  EXPECT_EQ(shared->operator_time, 100000000);
  // Negative seconds are accepted down to the same bound, so both clocks can reach -100000000.
  Exec("timeleft -1000000 -1000000");
  EXPECT_EQ(shared->engine_clock, -100000000);
  EXPECT_EQ(shared->opponent_clock, -100000000);
  Exec("level 100000 16666:0 1000000");
  // The increment of 1000000 seconds becomes 100000000, while the base in whole minutes ends at
  // 99996000. With a move count given, sudden_death stays 0.
  ExpectControl({100000, 99996000, 100000, 99996000, 100000000, 0, 100000, 99996000}, "level");
}

TEST_F(TimeFixture, ConsoleTimeAndClockTestAreRefusedDuringASearch) {
  // The mode is left at console here, so "time 40 5" is a request for a new control and is turned
  // away during a search.
  shared->thinking = 1;
  std::strcpy(command_line, "time 40 5");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  std::strcpy(command_line, "tt");
  EXPECT_EQ(ProcessCommand(RootRecord()), CommandBusy);
  // Still the starting count of 60 and not the requested 40: the refusal came before anything was
  // stored.
  EXPECT_EQ(shared->control_moves, 60);
  shared->thinking = 0;
}

}  // namespace
