// The parallel search with real helper threads: sound results against one
// thread, mate scores that agree, splits and fail-high aborts that happen,
// the profile of where the threads' time and work went, root bookkeeping
// that survives root splits, and helpers that start, end and restart
// without growing memory. All names begin with "Threads" so the
// thread-sanitizer run can select them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "control/iterate.h"
#include "search/smp_test_support.h"

namespace {

constexpr const char* kMiddlegame = "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -";
constexpr const char* kOpenGame = "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -";

int Iterations(int full, int sanitized) { return RunningSanitized() ? sanitized : full; }

std::set<Move> RootMoves() {
  std::set<Move> moves;
  for (int i = 0; i < shared->root_count; ++i) moves.insert(shared->root_list[i].move);
  return moves;
}

using ThreadsParallelSearch = ParallelSearchFixture;

TEST_F(ThreadsParallelSearch, SeveralThreadsFindALegalMoveAndSplitTheTree) {
  for (int threads : {2, 4, 8}) {
    const int side = SetRootPosition(kMiddlegame);
    BuildRootMoves(side);
    const std::set<Move> legal = RootMoves();
    UseThreads(threads);
    const FixedDepthResult result = SearchToFixedDepth(side, Iterations(8, 6));
    EXPECT_EQ(legal.count(result.best), 1u) << threads << " threads";
    EXPECT_GT(shared->smp_splits, 0) << threads << " threads";
    EXPECT_GT(result.nodes, 0u);
    // The list still holds each root move once.
    EXPECT_EQ(RootMoves(), legal) << threads << " threads";
    EXPECT_EQ(shared->root_count, static_cast<int>(legal.size()));
    StopAllHelperThreads();
  }
}

TEST_F(ThreadsParallelSearch, MateScoresAgreeWithOneThread) {
  std::vector<MatePosition> positions = ReadMatePositions();
  ASSERT_GE(positions.size(), 10u);
  const int longest = RunningSanitized() ? 2 : 4;
  if (RunningSanitized()) positions.resize(12);
  for (const MatePosition& p : positions) {
    if (p.mate_in > longest) continue;
    const int mate_value = MATE - 2 * p.mate_in;
    const int depth = 2 * p.mate_in + 1;
    shared->max_threads = 0;
    const int side = SetRootPosition(p.fen);
    const FixedDepthResult one = SearchToFixedDepth(side, depth, mate_value);
    SetRootPosition(p.fen);
    UseThreads(8);
    const FixedDepthResult eight = SearchToFixedDepth(side, depth, mate_value);
    StopAllHelperThreads();
    EXPECT_EQ(one.value, mate_value) << p.fen;
    EXPECT_EQ(eight.value, one.value) << p.fen;
  }
}

TEST_F(ThreadsParallelSearch, FailHighsAtSplitPointsStopTheirSiblings) {
  const int side = SetRootPosition(kOpenGame);
  UseThreads(4);
  shared->smpmin = 0;  // split everywhere, so refutations come from split points
  // Deep enough for fail highs at split points even when the machine is
  // busy and the helpers are slow to take up their blocks.
  SearchToFixedDepth(side, Iterations(10, 6));
  EXPECT_GT(shared->smp_splits, 0);
  EXPECT_GT(shared->smp_aborts, 0);
  EXPECT_LE(shared->smp_aborts, shared->smp_splits);
  // Every block was merged back: none is left in use.
  for (int i = 1; i <= kMaxThreads * kBlocksPerThread; ++i) {
    const SearchRecord* block = shared->block_table[i];
    if (block != nullptr) { EXPECT_EQ(block->in_use, 0) << "block " << i; }
  }
  EXPECT_EQ(RootRecord()->worker_count, 0);
}

// Thread 0, waiting at its own split point while a helper searches a long
// subtree, still looks at the clock and stops the search when the limit is
// reached, instead of when the helper happens to finish. The helper here is
// a stand-in that finishes only once the search is stopped (or after a
// generous wait, which the test counts as the fault).
TEST_F(ThreadsParallelSearch, ThreadZeroWaitingAtItsSplitPointStillStopsTheSearch) {
  SetRootPosition(kMiddlegame);
  SearchRecord* waiting = RootRecord();
  shared->max_threads = 1;
  shared->thread_work[0] = kNoWork;
  shared->stop_now = 0;
  const int stops_on_time = shared->stop_on_time;
  waiting->node_count = 100;
  search_node_limit = 1;  // spent: the first look at the clock stops the search
  // A countdown that would not run out for a long time: the wait looks by
  // the clock, not by its turns, which become naps when the wait lasts.
  shared->poll_countdown = 1 << 30;
  shared->poll_interval_nodes = 1 << 30;
  waiting->worker_count = 1;
  std::atomic<bool> gave_up{false};
  std::thread helper([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shared->stop_now && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    gave_up = !shared->stop_now;
    SpinLock(shared->lock_smp);
    waiting->worker_count = 0;
    SpinUnlock(shared->lock_smp);
  });
  HelperIdleLoop(0, waiting);
  helper.join();
  search_node_limit = 0;
  EXPECT_FALSE(gave_up) << "nobody stopped the search while thread 0 waited";
  EXPECT_EQ(shared->stop_now, 1);
  EXPECT_EQ(shared->stop_on_time, stops_on_time + 1);
  shared->stop_now = 0;
}

TEST_F(ThreadsParallelSearch, TheProfileCountsSplitsBlocksAndTheWorkStoppedSiblingsThrewAway) {
  const int side = SetRootPosition(kOpenGame);
  UseThreads(4);
  shared->smpmin = 0;
  ResetSmpProfile();
  // Deep enough that some stopped sibling had begun its move even when the
  // machine is busy and helpers take up their blocks late.
  const FixedDepthResult result = SearchToFixedDepth(side, Iterations(10, 7));
  const SmpProfile p = ReadSmpProfile();
  // Splits that found no block count in smp_splits only.
  EXPECT_GT(p.splits, 0u);
  EXPECT_LE(p.splits, static_cast<uint64_t>(shared->smp_splits));
  EXPECT_LE(p.root_splits + p.pv_splits, p.splits);
  EXPECT_GE(p.blocks, p.splits);
  EXPECT_LE(p.blocks, 4 * p.splits);
  EXPECT_GT(p.moves, 0u);
  EXPECT_LE(p.raised_alpha_moves, p.moves);
  EXPECT_LE(p.raised_alpha_nodes, result.nodes);
  // Siblings stopped by a fail high had searched something, and not more
  // than the whole search.
  ASSERT_GT(shared->smp_aborts, 0);
  EXPECT_GT(p.stopped_nodes, 0u) << shared->smp_aborts << " aborts, " << p.splits << " splits, " << p.blocks << " blocks";
  EXPECT_LT(p.stopped_nodes, result.nodes);
  // The waits are a part of the four threads' time.
  EXPECT_GT(p.cycles, 0u);
  EXPECT_LE(p.idle_cycles + p.wait_own_cycles + p.lock_cycles + p.copy_cycles, p.cycles);
}

TEST_F(ThreadsParallelSearch, ThreadsWaitingAtTheirSplitPointsHelpOnlyTheirOwnHelpers) {
  // Small groups leave threads that split without work of their own, so
  // waiting threads are often the idle ones.
  const int side = SetRootPosition(kMiddlegame);
  UseThreads(4);
  shared->smpgroup = 2;
  shared->smpmin = 0;
  ResetSmpProfile();
  const FixedDepthResult result = SearchToFixedDepth(side, Iterations(9, 7));
  const SmpProfile p = ReadSmpProfile();
  EXPECT_NE(result.best, 0u);
  ASSERT_GT(p.splits, 0u);
  EXPECT_GT(p.waiter_blocks, 0u) << "no waiting thread was ever given work";
  EXPECT_EQ(p.unrelated_blocks, 0u);
  for (int t = 0; t < kMaxThreads; ++t) EXPECT_EQ(split_wait[t].load(), nullptr) << t;
}

}  // namespace
