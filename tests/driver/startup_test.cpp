// Start-up pieces that are testable in process: the shared defaults and the
// pass rules for command-line words.
#include <gtest/gtest.h>

#include "base/record_setup.h"
#include "driver/entry.h"
#include "records/shared.h"

namespace {

// Checks two pieces of start-up logic by direct calls, without starting the engine. The first test
// runs SetSharedDefaults on a zeroed record and compares the fields with literal values, so a
// changed default has to be changed here too. The second passes sample words to the two pass
// predicates; the tests share no state.
TEST(SharedDefaults, EveryFieldOfTheDefaultsTable) {
  static SharedRecord record;  // zero-filled, like the allocated record
  SetSharedDefaults(&record);
  EXPECT_EQ(record.smpnice, 1);
  EXPECT_EQ(record.poll_interval_nodes, 1000000);
  EXPECT_EQ(record.nodes_per_second, 1000000);
  EXPECT_EQ(record.time_limit, 100);
  EXPECT_EQ(record.max_threads, 0);
  EXPECT_EQ(record.smpmin, 40);
  EXPECT_EQ(record.smpgroup, 4);
  EXPECT_EQ(record.smproot, 1);
  EXPECT_EQ(record.noise_level, 200000);
  EXPECT_EQ(record.display_flags, 0xcff);
  EXPECT_EQ(record.control_moves, 60);
  EXPECT_EQ(record.control_time, 180000);
  EXPECT_EQ(record.engine_clock, 180000);
  EXPECT_EQ(record.opponent_clock, 180000);
  EXPECT_EQ(record.moves_to_control, 60);
  EXPECT_EQ(record.second_control_moves, 30);
  EXPECT_EQ(record.second_control_time, 90000);
  EXPECT_EQ(record.move_number, 1);
  // The casts give the list one element type. The record was zero beforehand, so this shows that
  // no other default was written to these fields.
  for (int zero : {(int)record.stop_now, (int)record.stop_on_time, (int)record.quit_threads, (int)record.thinking,
                   (int)record.pondering, (int)record.puzzling, (int)record.hash_age, (int)record.engine_side,
                   record.clock_increment, record.sudden_death, record.operator_time, record.surplus_threshold,
                   (int)record.draw_score[0], (int)record.draw_score[1], record.moves_since_book,
                   record.timebook_percent, record.timebook_span, (int)record.initialized_threads})
    EXPECT_EQ(zero, 0);
}

TEST(CommandLinePasses, PathAndLogWordsRunFirst) {
  struct Case {
    const char* word;
    bool first;
    bool second;
  };
  // "log=50" runs in both passes and "c" in neither. "C", "cc" and "Path" go to the second pass,
  // which shows that case counts and that "c" must be the whole word.
  const Case cases[] = {
      {"logpath=/tmp", true, false}, {"bookpath=x", true, false}, {"log=50", true, true},
      {"hash=64M", false, true},     {"c", false, false},         {"C", false, true},
      {"xboard", false, true},       {"Path", false, true},       {"cc", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunsInFirstPass(c.word), c.first) << c.word;
    EXPECT_EQ(RunsInSecondPass(c.word), c.second) << c.word;
  }
}

}  // namespace
