// Helper threads across whole searches of the iterative-deepening driver:
// "smpnice" ends them after every search and the next one starts them again
// with the same blocks; kept helpers follow the "mt" count; and a stress run
// of many short searches with restarts and count changes keeps every
// invariant (no block left in use, no thread lost, the root list intact).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "base/input.h"
#include "commands/processor.h"
#include "control/iterate.h"
#include "search/smp_test_support.h"

namespace {

constexpr const char* kPositions[] = {
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
};

class ThreadsHelperLifecycle : public ParallelSearchFixture {
 protected:
  void SetUp() override {
    ParallelSearchFixture::SetUp();
    shared->display_flags = DISPLAY_GENERAL;
    shared->noise_level = 0;
    search_depth_limit = 4;
    search_node_limit = 0;
    search_move = 0;
    previous_pv = PvLine{};
    last_search_value = 0;
    last_mate_value = 0;
    shared->thinking = 0;
    shared->pondering = 0;
  }
  void TearDown() override {
    search_depth_limit = 0;
    previous_pv = PvLine{};
    shared->display_flags = 0;
    ParallelSearchFixture::TearDown();
  }

  // One search of the driver on position `index`; returns what it printed.
  std::string Search(int index) {
    const int side = SetRootPosition(kPositions[index % 4]);
    previous_pv = PvLine{};
    testing::internal::CaptureStdout();
    IterativeDeepening(side, SearchNormal, 0);
    return testing::internal::GetCapturedStdout();
  }

  static std::string Command(const char* line) {
    std::strcpy(command_line, line);
    testing::internal::CaptureStdout();
    ProcessCommand(RootRecord());
    return testing::internal::GetCapturedStdout();
  }

  // Waits (bounded) until helpers marked to end have left.
  static bool RunningThreadsReach(int count) {
    for (int i = 0; i < 5000 && shared->running_threads != count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return shared->running_threads == count;
  }

  // What holds after every search: no block in use, the root list a
  // permutation of the legal moves with the shown line's move in front.
  void ExpectSearchInvariants(const std::set<Move>& legal, const std::string& context) {
    for (int i = 1; i <= kMaxThreads * kBlocksPerThread; ++i) {
      const SearchRecord* block = shared->block_table[i];
      if (block != nullptr) { ASSERT_EQ(block->in_use, 0) << context << " block " << i; }
    }
    std::set<Move> listed;
    for (int i = 0; i < shared->root_count; ++i) listed.insert(shared->root_list[i].move);
    EXPECT_EQ(listed, legal) << context;
    EXPECT_EQ(shared->root_count, static_cast<int>(legal.size())) << context;
    EXPECT_EQ(legal.count(RootRecord()->pv[0].path[1]), 1u) << context;
    EXPECT_EQ(RootRecord()->pv[0].path[1], shared->root_list[0].move) << context;
    EXPECT_EQ(RootRecord()->worker_count, 0) << context;
  }

  static std::set<Move> LegalRootMoves(int index) {
    const int side = SetRootPosition(kPositions[index % 4]);
    BuildRootMoves(side);
    std::set<Move> moves;
    for (int i = 0; i < shared->root_count; ++i) moves.insert(shared->root_list[i].move);
    return moves;
  }
};

TEST_F(ThreadsHelperLifecycle, SmpniceEndsHelpersAfterEverySearchAndReusesTheirBlocks) {
  shared->max_threads = 4;
  SearchRecord* first_blocks[kMaxThreads] = {};
  const int searches = RunningSanitized() ? 4 : 12;
  for (int n = 0; n < searches; ++n) {
    const std::set<Move> legal = LegalRootMoves(n);
    const std::string output = Search(n);
    for (int t = 1; t < 4; ++t) {
      EXPECT_NE(output.find("starting thread " + std::to_string(t) + "\n"), std::string::npos) << n << output;
    }
    EXPECT_EQ(output.find("starting thread 4"), std::string::npos);
    EXPECT_NE(output.find("terminating SMP processes."), std::string::npos) << n;
    EXPECT_EQ(shared->running_threads, 0);
    EXPECT_EQ(shared->idle_threads, 0);
    EXPECT_EQ(shared->quit_threads, 0);
    EXPECT_EQ(LiveHelperThreads(), 0);
    ExpectSearchInvariants(legal, "search " + std::to_string(n));
    // A restarted thread number works in the blocks it had before.
    for (int t = 1; t < 4; ++t) {
      SearchRecord* block = shared->block_table[1 + kBlocksPerThread * t];
      if (first_blocks[t] == nullptr) first_blocks[t] = block;
      EXPECT_EQ(block, first_blocks[t]) << "thread " << t;
    }
  }
}

TEST_F(ThreadsHelperLifecycle, KeptHelpersFollowTheThreadCount) {
  shared->smpnice = 0;
  struct Step {
    const char* command;
    int helpers;      // running after the search
    const char* started;  // one number that must be started by the search, or null
    const char* not_started;
  };
  const Step steps[] = {
      {"mt 8", 7, "starting thread 7\n", nullptr},
      {"mt 2", 1, nullptr, "starting thread"},
      {"mt 5", 4, "starting thread 4\n", "starting thread 1\n"},
      {"mt 0", 0, nullptr, "starting thread"},
      {"mt 3", 2, "starting thread 1\n", nullptr},
      {"mt 8", 7, "starting thread 3\n", "starting thread 2\n"},
  };
  int n = 0;
  for (const Step& step : steps) {
    Command(step.command);
    const std::set<Move> legal = LegalRootMoves(n);
    const std::string output = Search(n++);
    EXPECT_TRUE(RunningThreadsReach(step.helpers)) << step.command << " " << shared->running_threads;
    if (step.started) { EXPECT_NE(output.find(step.started), std::string::npos) << step.command << output; }
    if (step.not_started) { EXPECT_EQ(output.find(step.not_started), std::string::npos) << step.command << output; }
    EXPECT_EQ(output.find("terminating SMP processes."), std::string::npos);
    ExpectSearchInvariants(legal, step.command);
  }
}

TEST_F(ThreadsHelperLifecycle, ManyShortSearchesWithRestartsAndCountChanges) {
  search_depth_limit = 5;
  shared->smpmin = 20;  // more splits in these short searches
  const int counts[] = {2, 8, 1, 4, 3, 8, 0, 5};
  const int searches = RunningSanitized() ? 24 : 200;
  int splits = 0;
  int aborts = 0;
  for (int n = 0; n < searches; ++n) {
    shared->smpnice = (n / 3) % 2;
    if (n % 5 == 0) {
      char line[16];
      std::snprintf(line, sizeof line, "mt %d", counts[(n / 5) % 8]);
      Command(line);
    }
    // Now and then every helper is told to end at once, as "new" does.
    if (n % 17 == 16) MarkHelpersToEnd(1);
    const std::set<Move> legal = LegalRootMoves(n);
    Search(n);
    splits += shared->smp_splits;
    aborts += shared->smp_aborts;
    ExpectSearchInvariants(legal, "search " + std::to_string(n));
    if (shared->smpnice) {
      EXPECT_EQ(shared->running_threads, 0) << n;
      EXPECT_EQ(LiveHelperThreads(), 0) << n;
    }
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_GT(splits, searches);
  EXPECT_GT(aborts, 0);
}

}  // namespace
