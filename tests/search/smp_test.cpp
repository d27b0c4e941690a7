// Split points without running helpers: the split-depth rule, the root-split
// rule, what a block takes from its parent, block shortages with their
// warnings, the merge rules, stopping a subtree, refused splits and the
// status display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/move_select.h"
#include "search/smp.h"
#include "search/smp_test_support.h"
#include "search/split_hook.h"

namespace {

class SplitBlocks : public testing::Test {
 protected:
  void SetUp() override {
    InitSearchTestEnvironment();
    PrepareMainThreadBlocks();
    shared->max_threads = 1;
    shared->display_flags = 0xcff;
    shared->max_blocks_used = 0;
    block_warning_count = 0;
    for (int t = 0; t < kMaxThreads; ++t) shared->thread_work[t] = kNoWork;
    FreeAll();
  }
  void TearDown() override {
    FreeAll();
    // A thread number made ready by hand, without a thread, is absent again.
    for (int t = 1; t < kMaxThreads; ++t) {
      if (LiveHelperThreads() == 0) thread_state[t].store(kThreadAbsent);
    }
    for (int t = 0; t < kMaxThreads; ++t) shared->thread_work[t] = kNoWork;
    shared->max_threads = 0;
    block_warning_count = 0;
    shared->display_flags = 0;
  }
  static void FreeAll() {
    for (int i = 1; i <= kMaxThreads * kBlocksPerThread; ++i) {
      if (shared->block_table[i] != nullptr) shared->block_table[i]->in_use = 0;
    }
  }
  // Thread t's blocks exist and the thread counts as ready (no thread behind it).
  static void FakeReadyThread(int t) {
    AllocateThreadSplitBlocks(t);
    thread_state[t].store(kThreadReady);
  }
  static SearchRecord* Block(int t, int i) { return shared->block_table[1 + kBlocksPerThread * t + i]; }
  static void TakeAllBlocksOf(int t) {
    for (int i = 0; i < kBlocksPerThread; ++i) Block(t, i)->in_use = 1;
  }
  // The root record as a node at ply 2, White to move, where only the rook's
  // capture of the black queen (d2d5) wins anything, split with the window
  // (alpha, beta) between `blocks` blocks of threads 0, 1, ...
  SearchRecord* SplitNodeAtPly2(int alpha, int beta, int blocks) {
    SetRootPosition("4k3/8/8/3q4/8/8/3R4/4K3 w - -");
    SearchRecord* r = RootRecord();
    for (int t = 1; t < blocks; ++t) FakeReadyThread(t);
    shared->max_threads = blocks;
    shared->iteration_number = 3;
    r->ply_status[2] = r->ply_status[1];
    r->move_list_end[1] = r->move_list;
    r->move_list_end[2] = r->move_list;
    r->current_move[1] = 0;
    r->in_check[2] = 0;
    r->next_status[2].phase = PHASE_HASH_MOVE;
    r->ply = 2;
    r->alpha = r->value = r->split_value = r->split_best = alpha;
    r->beta = beta;
    r->wtm = 1;
    r->depth = 8;
    r->mate_threat = 0;
    r->pv[2].pathl = 0;
    r->pv[2].path[2] = 0;
    for (int t = 0; t < blocks; ++t) {
      SearchRecord* b = AcquireSplitBlock(r, t);
      EXPECT_NE(b, nullptr);
      r->workers[t] = b;
      b->thread_id = t;
      b->parent = r;
      shared->thread_work[t] = b;
    }
    r->worker_count = blocks;
    return r;
  }

  // The root record as a node at ply 3 about to split.
  static SearchRecord* NodeAtPly3() {
    SetRootPosition("r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -");
    SearchRecord* r = RootRecord();
    r->ply = 3;
    r->alpha = -20;
    r->value = -20;
    r->beta = 35;
    r->wtm = 0;
    r->depth = 9;
    r->mate_threat = 1;
    for (int k = 0; k <= 4; ++k) {
      r->ply_status[k].fifty_count = static_cast<uint8_t>(10 + k);
      r->current_move[k] = static_cast<Move>(100 + k);
      r->in_check[k] = static_cast<int8_t>(k & 1);
      r->current_phase[k] = static_cast<int8_t>(k);
    }
    r->pv[2].pathl = 5;
    r->pv[2].path[4] = 77;
    r->pv[3].pathl = 6;
    r->pv[3].path[5] = 88;
    r->hash_move[3] = 1234;
    r->saved_hash_key[3] = 0xabcdef;
    r->killers[1][0] = 11;
    r->killers[64][1] = 64;
    r->repetition_count[1] = 3;
    r->repetition_list[1][2] = 0x5555;
    std::strcpy(r->root_move_text, "Nf3     ");
    std::strcpy(r->root_progress_text, "3/20");
    r->node_count = 999;
    return r;
  }
};

TEST(SplitDepth, FollowsTheSmpminPercentage) {
  InitSearchTestEnvironment();
  struct Case {
    int smpmin, depth, ply;
    bool allowed;
  };
  const Case cases[] = {
      {40, 8, 3, true},     // (8 + 12) x 40 / 100 = 8
      {40, 8, 4, false},    // (8 + 16) x 40 / 100 = 9
      {40, 4, 2, true},     // 4.8 truncates to 4
      {40, 4, 3, false},    // 6.4 truncates to 6
      {0, 4, 60, true},     // 0 splits everywhere
      {100, 40, 1, false},  // 44
  };
  for (const Case& c : cases) {
    shared->smpmin = c.smpmin;
    EXPECT_EQ(SplitDepthAllowed(c.depth, c.ply), c.allowed) << c.smpmin << " " << c.depth << " " << c.ply;
  }
  shared->smpmin = 40;
}

TEST(RootSplit, FollowsTheTakenMovesAndTheScore) {
  InitSearchTestEnvironment();
  struct Case {
    int taken;
    int32_t next_status;
    int root_best, previous;
    int permitted;
  };
  const Case cases[] = {
      {11, 0, 0, 40, 1},                   // 11 > 30 / 3
      {10, 0, 0, 40, 0},                   // 10 taken, score 40 below
      {10, 0, 0, 33, 1},                   // 33 below is still steady
      {10, 0, 5, 0, 1},                    // better than before
      {11, STRONG_ALTERNATIVE, 50, 0, 0},  // a strong alternative waits its turn
      {30, 0, -500, 0, 1},                 // all taken
  };
  for (const Case& c : cases) {
    shared->root_count = 30;
    for (int i = 0; i < 30; ++i) shared->root_list[i] = RootMoveEntry{0, static_cast<Move>(i + 1), i < c.taken ? TAKEN : 0};
    if (c.taken < 30) shared->root_list[c.taken].status = c.next_status;
    shared->root_best = c.root_best;
    shared->previous_root_best = c.previous;
    EXPECT_EQ(RootSplitPermitted(), c.permitted) << c.taken << " " << c.root_best << " " << c.previous;
  }
  EXPECT_EQ(FindRootEntry(17), &shared->root_list[16]);
  EXPECT_EQ(FindRootEntry(999), nullptr);
}

TEST_F(SplitBlocks, ABlockTakesThePositionAndTheStateOfTheSplitPly) {
  SearchRecord* r = NodeAtPly3();
  r->pos.hash_key ^= 0x1234;  // any head value must travel with the block
  Block(0, 0)->in_use = 1;
  SearchRecord* b = AcquireSplitBlock(r, 0);
  ASSERT_EQ(b, Block(0, 1));
  EXPECT_EQ(shared->max_blocks_used, 1);  // counted before this one was taken
  EXPECT_EQ(b->in_use, 1);
  EXPECT_EQ(b->stop, 0);
  EXPECT_EQ(std::memcmp(&b->pos, &r->pos, sizeof r->pos), 0);
  EXPECT_EQ(b->pv[2].pathl, 5);
  EXPECT_EQ(b->pv[2].path[4], 77u);
  EXPECT_EQ(b->pv[3].path[5], 88u);
  EXPECT_EQ(b->hash_move[3], 1234u);
  EXPECT_EQ(b->saved_hash_key[3], 0xabcdefu);
  EXPECT_EQ(b->move_list_end[3], b->move_list);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(b->ply_status[k].fifty_count, 10 + k) << k;
    EXPECT_EQ(b->current_move[k], static_cast<Move>(100 + k)) << k;
    EXPECT_EQ(b->in_check[k], k & 1) << k;
    EXPECT_EQ(b->current_phase[k], k) << k;
  }
  EXPECT_EQ(b->killers[1][0], 11u);
  EXPECT_EQ(b->killers[64][1], 64u);
  EXPECT_EQ(b->repetition_count[1], 3);
  EXPECT_EQ(b->repetition_list[1][2], 0x5555u);
  EXPECT_EQ(b->alpha, -20);
  EXPECT_EQ(b->beta, 35);
  EXPECT_EQ(b->value, -20);
  EXPECT_EQ(b->wtm, 0);
  EXPECT_EQ(b->depth, 9);
  EXPECT_EQ(b->ply, 3);
  EXPECT_EQ(b->mate_threat, 1);
  EXPECT_EQ(b->node_count, 0u);
  EXPECT_EQ(b->split_value, 0);
  EXPECT_EQ(b->cutoff_count, 0);
  EXPECT_EQ(b->reductions_done, 0);
  EXPECT_STREQ(b->root_move_text, "Nf3     ");
  EXPECT_STREQ(b->root_progress_text, "3/20");
  for (SearchRecord* worker : b->workers) EXPECT_EQ(worker, nullptr);
  r->ply = 1;
}

TEST_F(SplitBlocks, ShortagesTakeAnotherThreadsBlockThenNone) {
  SearchRecord* r = NodeAtPly3();
  shared->max_threads = 2;
  FakeReadyThread(1);
  TakeAllBlocksOf(0);
  testing::internal::CaptureStdout();
  SearchRecord* b = AcquireSplitBlock(r, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING.  optimal SMP block cannot be allocated, thread 0\n");
  EXPECT_EQ(b, Block(1, 0));
  EXPECT_EQ(shared->max_blocks_used, 64);
  TakeAllBlocksOf(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(AcquireSplitBlock(r, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING.  optimal SMP block cannot be allocated, thread 1\nERROR.  no SMP block can be allocated\n");
  // Only the first five shortages are reported.
  testing::internal::CaptureStdout();
  for (int i = 0; i < 6; ++i) AcquireSplitBlock(r, 0);
  const std::string later = testing::internal::GetCapturedStdout();
  EXPECT_EQ(block_warning_count, 8);
  EXPECT_EQ(std::count(later.begin(), later.end(), '\n'), 6);  // shortages 3 to 5, two lines each
  r->ply = 1;
}

TEST_F(SplitBlocks, AThreadNotReadyNeverHasItsBlocksLookedAt) {
  SearchRecord* r = NodeAtPly3();
  shared->max_threads = 2;
  AllocateThreadSplitBlocks(1);
  thread_state[1].store(kThreadStarting);
  TakeAllBlocksOf(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(AcquireSplitBlock(r, 0), nullptr);
  EXPECT_EQ(AcquireSplitBlock(r, 1), nullptr);
  testing::internal::GetCapturedStdout();
  // Nor is it chosen as a worker.
  shared->thread_work[0] = r;
  EXPECT_EQ(TrySplitSearch(r), 0);
  EXPECT_EQ(shared->thread_work[0], r);
  EXPECT_EQ(shared->thread_work[1], kNoWork);
  r->ply = 1;
}

TEST_F(SplitBlocks, NoFreeBlockRefusesTheSplitAndKeepsTheThreadBusy) {
  SearchRecord* r = NodeAtPly3();
  shared->max_threads = 2;
  FakeReadyThread(1);
  TakeAllBlocksOf(0);
  TakeAllBlocksOf(1);
  shared->thread_work[0] = r;
  const int splits = shared->smp_splits;
  testing::internal::CaptureStdout();
  EXPECT_EQ(TrySplitSearch(r), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(shared->thread_work[0], r);
  EXPECT_EQ(shared->thread_work[1], kNoWork);
  EXPECT_EQ(r->worker_count, 0);
  EXPECT_EQ(shared->smp_splits, splits + 1);
  // A stopped node is not offered at all.
  FreeAll();
  r->stop = 1;
  EXPECT_EQ(TrySplitSearch(r), 0);
  EXPECT_EQ(shared->smp_splits, splits + 1);
  r->stop = 0;
  r->ply = 1;
}

TEST_F(SplitBlocks, MergePassesResultsOnlyFromAnUnstoppedBlockThatSearched) {
  SearchRecord* parent = NodeAtPly3();
  parent->split_value = 10;
  parent->node_count = 1000;
  parent->cutoff_count = 5;
  parent->pv[3].pathl = 4;
  struct Case {
    uint64_t nodes;
    int stop;
    int value;
    bool passes;
  };
  const Case cases[] = {
      {0, 0, 500, false},   // got no move
      {50, 1, 500, false},  // stopped by a sibling's fail high
      {50, 0, 10, false},   // not better than what is merged
      {50, 0, 30, true},
  };
  uint64_t nodes = 1000;
  int cutoffs = 5;
  for (const Case& c : cases) {
    SearchRecord* b = AcquireSplitBlock(parent, 0);
    ASSERT_NE(b, nullptr);
    b->node_count = c.nodes;
    b->stop = c.stop;
    b->cutoff_count = 2;
    b->pv[3].pathl = 9;
    b->pv[3].path[3] = 4242;
    b->killers[7][0] = 707;
    std::strcpy(b->root_move_text, "Qxe5    ");
    MergeSplitBlockIntoParent(parent, b, c.value);
    nodes += c.nodes;
    cutoffs += 2;
    EXPECT_EQ(parent->node_count, nodes);
    EXPECT_EQ(parent->cutoff_count, cutoffs);
    EXPECT_STREQ(parent->root_move_text, "Qxe5    ");
    EXPECT_EQ(b->in_use, 0);
    EXPECT_EQ(parent->split_value, c.passes ? c.value : 10) << c.nodes << " " << c.stop << " " << c.value;
    EXPECT_EQ(parent->pv[3].pathl, c.passes ? 9 : 4);
    EXPECT_EQ(parent->killers[7][0], c.passes ? 707u : 0u);
    std::strcpy(parent->root_move_text, "");
  }
  parent->ply = 1;
}

// Two blocks share a node at ply 2 with a null window that only the capture
// of the black queen beats. The first block takes that capture (captures
// come first) and fails high; its sibling, asking for a move afterwards,
// gets none, and the node's current move, which the node records as its
// killer and stores as its hash move, is the refutation.
TEST_F(SplitBlocks, AFailHighNamesTheRefutationAndLeavesNoMoveForTheSiblings) {
  SearchRecord* r = SplitNodeAtPly2(0, 1, 2);
  const Move refutation = FindMoveByCoords(r, 2, r->wtm, "d2d5");
  ASSERT_NE(refutation, 0u);
  SearchRecord* first = r->workers[0];
  SearchRecord* second = r->workers[1];
  const int aborts = shared->smp_aborts;

  SearchSplitPoint(first, 0);
  EXPECT_EQ(shared->smp_aborts, aborts + 1);
  EXPECT_EQ(second->stop, 1);
  EXPECT_GE(r->split_value, 1);
  const Move* cursor = r->next_status[2].cursor;
  const int phase = r->next_status[2].phase;

  SearchSplitPoint(second, 1);
  EXPECT_EQ(second->node_count, 0u);
  EXPECT_EQ(r->next_status[2].cursor, cursor);
  EXPECT_EQ(r->next_status[2].phase, phase);
  EXPECT_EQ(r->current_move[2], refutation) << CoordText(r->current_move[2]);
  EXPECT_EQ(r->worker_count, 0);
  EXPECT_EQ(first->in_use, 0);
  EXPECT_EQ(second->in_use, 0);
  r->ply = 1;
}

// A block searches with the best value a sibling has already found, as the
// node's own thread would: it must search exactly the tree of a block that
// began with that alpha, and pass on only a value it found itself. Its own
// alpha, below the sibling's, would let moves that beat only that alpha
// through the null window to full-window re-searches, and pass their value.
TEST_F(SplitBlocks, ABlockSearchesWithTheBestAlphaItsSiblingsFound) {
  struct Outcome {
    uint64_t nodes;
    int split_value;
    Move line_move;
  };
  // One block at the node with the window (alpha, 2000) after a sibling's
  // best of `sibling_best`, from empty tables.
  auto search = [&](int alpha, int sibling_best) {
    WipeHashTables();
    ClearTransTable();
    SearchRecord* r = SplitNodeAtPly2(alpha, 2000, 1);
    r->split_best = sibling_best;
    const uint64_t before = r->node_count;
    SearchSplitPoint(r->workers[0], 0);
    const Outcome outcome{r->node_count - before, r->split_value, r->pv[2].pathl >= 2 ? r->pv[2].path[2] : 0};
    r->ply = 1;
    return outcome;
  };
  struct Case {
    int sibling_best;
    bool block_beats_it;  // only the capture of the queen can
  };
  const Case cases[] = {{1000, false}, {-1000, true}};
  for (const Case& c : cases) {
    const Outcome after_sibling = search(-2000, c.sibling_best);
    const Outcome from_that_alpha = search(c.sibling_best, c.sibling_best);
    EXPECT_GT(after_sibling.nodes, 0u);
    EXPECT_EQ(after_sibling.nodes, from_that_alpha.nodes) << "sibling's best " << c.sibling_best;
    EXPECT_EQ(after_sibling.split_value, c.block_beats_it ? from_that_alpha.split_value : -2000)
        << "sibling's best " << c.sibling_best;
    if (c.block_beats_it) {
      EXPECT_GT(after_sibling.split_value, c.sibling_best);
      EXPECT_EQ(CoordText(after_sibling.line_move), "d2d5");
    }
  }
}

// Who gets the blocks of a split. The splitting thread comes first whenever
// the group has room for a helper too: left out, it could only wait, helping
// no further than below its own point.
TEST_F(SplitBlocks, TheSplittingThreadJoinsItsOwnGroupFirst) {
  struct Case {
    int group;
    int owner;
    std::vector<int> idle;
    std::vector<int> expected;  // the threads that get a block
  };
  const Case cases[] = {
      {4, 5, {0, 1, 2, 3}, {0, 1, 2, 5}},  // a high number still joins
      {4, 2, {0, 1, 3}, {0, 1, 2, 3}},
      {2, 6, {1, 3, 4}, {1, 6}},
      {8, 7, {0, 2, 4, 6}, {0, 2, 4, 6, 7}},
      {1, 5, {0, 3}, {0}},  // no room for two: the first idle thread alone
  };
  SearchRecord* root = NodeAtPly3();
  shared->max_threads = kMaxThreads;
  for (int t = 1; t < kMaxThreads; ++t) FakeReadyThread(t);
  const int saved_group = shared->smpgroup;
  for (const Case& c : cases) {
    shared->smpgroup = c.group;
    for (int t = 0; t < kMaxThreads; ++t) shared->thread_work[t] = root;
    for (int t : c.idle) shared->thread_work[t] = kNoWork;
    shared->thread_work[c.owner] = kNoWork;  // as TrySplitSearch leaves it
    root->thread_id = c.owner;
    EXPECT_EQ(TakeSplitGroup(root), static_cast<int>(c.expected.size())) << "owner " << c.owner;
    std::vector<int> got;
    for (int t = 0; t < kMaxThreads; ++t) {
      if (root->workers[t] == nullptr) continue;
      got.push_back(t);
      EXPECT_EQ(root->workers[t]->parent, root);
      EXPECT_EQ(root->workers[t]->thread_id, t);
    }
    EXPECT_EQ(got, c.expected) << "owner " << c.owner << ", group " << c.group;
    EXPECT_EQ(root->worker_count, static_cast<int>(c.expected.size()));
    FreeAll();
  }

  // No block for any helper: no split, and the owner's block is free again.
  shared->smpgroup = 4;
  for (int t = 0; t < kMaxThreads; ++t) {
    shared->thread_work[t] = root;
    TakeAllBlocksOf(t);
  }
  shared->thread_work[1] = kNoWork;
  shared->thread_work[0] = kNoWork;
  root->thread_id = 0;
  Block(0, 9)->in_use = 0;
  EXPECT_EQ(TakeSplitGroup(root), 0);
  EXPECT_EQ(root->worker_count, 0);
  for (const SearchRecord* worker : root->workers) EXPECT_EQ(worker, nullptr);
  EXPECT_EQ(Block(0, 9)->in_use, 0);
  shared->smpgroup = saved_group;
  root->thread_id = 0;
  root->ply = 1;
}

TEST_F(SplitBlocks, AThreadWaitingAtItsSplitPointIsGivenOnlyWorkBelowIt) {
  SearchRecord* root = NodeAtPly3();
  shared->max_threads = 3;
  FakeReadyThread(1);
  FakeReadyThread(2);
  // Thread 1 split `point` and waits for it; `helper` works for the point,
  // `nested` for a split inside `helper`; `elsewhere` works for another split.
  SearchRecord* point = AcquireSplitBlock(root, 1);
  point->parent = root;
  SearchRecord* helper = AcquireSplitBlock(point, 2);
  helper->parent = point;
  SearchRecord* nested = AcquireSplitBlock(helper, 2);
  nested->parent = helper;
  SearchRecord* elsewhere = AcquireSplitBlock(root, 0);
  elsewhere->parent = root;
  split_wait[1] = point;
  EXPECT_TRUE(ThreadMayJoinSplit(1, helper));
  EXPECT_TRUE(ThreadMayJoinSplit(1, nested));
  EXPECT_FALSE(ThreadMayJoinSplit(1, elsewhere));
  EXPECT_FALSE(ThreadMayJoinSplit(1, root));
  EXPECT_FALSE(ThreadMayJoinSplit(1, point));
  // A helper at its top level takes any work; a busy thread none.
  EXPECT_TRUE(ThreadMayJoinSplit(2, elsewhere));
  shared->thread_work[2] = helper;
  EXPECT_FALSE(ThreadMayJoinSplit(2, nested));

  // The only idle thread waits elsewhere: the split is refused, and the
  // node is not even offered.
  shared->thread_work[0] = elsewhere;
  elsewhere->thread_id = 0;
  elsewhere->ply = 3;
  EXPECT_FALSE(SplitHelpersAvailable(elsewhere));
  helper->thread_id = 2;
  EXPECT_TRUE(SplitHelpersAvailable(helper));
  const int splits = shared->smp_splits;
  EXPECT_EQ(TrySplitSearch(elsewhere), 0);
  EXPECT_EQ(shared->smp_splits, splits);
  EXPECT_EQ(shared->thread_work[0], elsewhere);
  EXPECT_EQ(shared->thread_work[1], kNoWork);
  split_wait[1] = nullptr;
  root->ply = 1;
}

TEST_F(SplitBlocks, StoppingASubtreeReachesEveryBlockBelowIt) {
  SearchRecord* parent = NodeAtPly3();
  shared->max_threads = 3;
  SearchRecord* first = AcquireSplitBlock(parent, 0);
  SearchRecord* second = AcquireSplitBlock(parent, 0);
  SearchRecord* below = AcquireSplitBlock(second, 0);
  SearchRecord* deepest = AcquireSplitBlock(below, 0);
  second->workers[2] = below;
  below->workers[1] = deepest;
  parent->workers[0] = first;
  parent->workers[1] = second;
  StopSplitSubtree(second);
  EXPECT_EQ(first->stop, 0);
  EXPECT_EQ(second->stop, 1);
  EXPECT_EQ(below->stop, 1);
  EXPECT_EQ(deepest->stop, 1);
  EXPECT_EQ(parent->stop, 0);
  // The locks are all released again.
  for (SearchRecord* b : {first, second, below, deepest}) EXPECT_EQ(b->lock.load(), 0);
  for (SearchRecord*& w : parent->workers) w = nullptr;
  parent->ply = 1;
}

TEST_F(SplitBlocks, StatusLinesOfASplitRoot) {
  SearchRecord* r = RootRecord();
  shared->max_threads = 2;
  shared->root_count = 3;
  for (int i = 0; i < 3; ++i) shared->root_list[i] = RootMoveEntry{0, static_cast<Move>(i + 1), i == 0 ? TAKEN : 0};
  r->ply = 1;
  r->worker_count = 0;
  r->move_list_end[1] = r->move_list;
  r->move_list_end[2] = r->move_list;
  for (SearchRecord*& w : r->workers) w = nullptr;
  testing::internal::CaptureStdout();
  PrintSplitTreeStatus(r, 1, 0, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1:2/3  \n");

  // A block of thread 1 working at ply 2 with two of its three moves left.
  SearchRecord* b = AcquireSplitBlock(r, 0);
  b->thread_id = 1;
  b->move_list_end[1] = b->move_list;
  b->move_list[0] = 5;
  b->move_list[1] = 0;
  b->move_list[2] = 6;
  b->move_list_end[2] = b->move_list + 3;
  r->workers[1] = b;
  r->worker_count = 1;
  testing::internal::CaptureStdout();
  PrintSplitTreeStatus(r, 1, 0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1:2/3  2:0/0  \n[p 1] 2:2/3  \n");
  r->workers[1] = nullptr;
  r->worker_count = 0;
}

}  // namespace
