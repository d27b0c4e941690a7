#include "search/smp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/input.h"
#include "base/output.h"
#include "base/pages.h"
#include "control/poll.h"
#include "platform/threads.h"
#include "records/globals.h"
#include "search/split_hook.h"

std::atomic<int> thread_state[kMaxThreads];
int32_t block_warning_count = 0;
Relaxed<SearchRecord*> split_wait[kMaxThreads];

namespace {

// The running counts of SmpProfile, and per thread the start of the wait it
// is in (0: none), so that a reading counts the waits still going on.
struct ProfileCounters {
  Relaxed<uint64_t> reset_at;
  Relaxed<uint64_t> idle_cycles, wait_own_cycles, lock_cycles, copy_cycles;
  Relaxed<uint64_t> splits, root_splits, pv_splits, pv_split_nodes, blocks, moves, raised_alpha_moves, raised_alpha_nodes, stopped_nodes;
  Relaxed<uint64_t> after_stop_nodes, empty_blocks, empty_splits, owner_first, waiter_blocks, unrelated_blocks, late_returns, late_cycles, handoff_cycles;
  Relaxed<uint64_t> depth_splits[8], depth_nodes[8];  // by DepthBucket
  Relaxed<uint64_t> wait_since[kMaxThreads];
  Relaxed<int32_t> wait_own[kMaxThreads];
};
ProfileCounters profile;

// Each plain count of the profile: where it runs, and where a reading puts it.
struct PlainCounter {
  Relaxed<uint64_t> ProfileCounters::*running;
  uint64_t SmpProfile::*read;
};
constexpr PlainCounter kPlainCounters[] = {
    {&ProfileCounters::idle_cycles, &SmpProfile::idle_cycles},
    {&ProfileCounters::wait_own_cycles, &SmpProfile::wait_own_cycles},
    {&ProfileCounters::lock_cycles, &SmpProfile::lock_cycles},
    {&ProfileCounters::copy_cycles, &SmpProfile::copy_cycles},
    {&ProfileCounters::splits, &SmpProfile::splits},
    {&ProfileCounters::root_splits, &SmpProfile::root_splits},
    {&ProfileCounters::pv_splits, &SmpProfile::pv_splits},
    {&ProfileCounters::pv_split_nodes, &SmpProfile::pv_split_nodes},
    {&ProfileCounters::blocks, &SmpProfile::blocks},
    {&ProfileCounters::moves, &SmpProfile::moves},
    {&ProfileCounters::raised_alpha_moves, &SmpProfile::raised_alpha_moves},
    {&ProfileCounters::raised_alpha_nodes, &SmpProfile::raised_alpha_nodes},
    {&ProfileCounters::stopped_nodes, &SmpProfile::stopped_nodes},
    {&ProfileCounters::after_stop_nodes, &SmpProfile::after_stop_nodes},
    {&ProfileCounters::empty_blocks, &SmpProfile::empty_blocks},
    {&ProfileCounters::empty_splits, &SmpProfile::empty_splits},
    {&ProfileCounters::owner_first, &SmpProfile::owner_first},
    {&ProfileCounters::waiter_blocks, &SmpProfile::waiter_blocks},
    {&ProfileCounters::unrelated_blocks, &SmpProfile::unrelated_blocks},
    {&ProfileCounters::late_returns, &SmpProfile::late_returns},
    {&ProfileCounters::late_cycles, &SmpProfile::late_cycles},
    {&ProfileCounters::handoff_cycles, &SmpProfile::handoff_cycles},
};
constexpr int kDepthBuckets = 8;

// The part of a wait from `since` to `now` that lies after the last reset.
uint64_t CountedPart(uint64_t since, uint64_t now) {
  const uint64_t from = std::max<uint64_t>(since, profile.reset_at);
  return now > from ? now - from : 0;
}

void BeginWait(int t, bool own) {
  profile.wait_own[t] = own ? 1 : 0;
  profile.wait_since[t] = CycleCount();
}

void EndWait(int t) {
  const uint64_t since = profile.wait_since[t].exchange(0);
  if (since == 0) return;
  (profile.wait_own[t] ? profile.wait_own_cycles : profile.idle_cycles) += CountedPart(since, CycleCount());
}

constexpr uintptr_t kBlockAlignment = 128;
constexpr size_t kBlockStride = (sizeof(SearchRecord) + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
constexpr int kBlockWarningLimit = 6;  // the warnings stop after the first five shortages

// Each thread number's blocks, allocated once and kept for the process.
SearchRecord* thread_blocks[kMaxThreads];

inline SearchRecord*& BlockEntry(int t, int i) { return shared->block_table[1 + kBlocksPerThread * t + i]; }

inline bool ThreadIsReady(int t) { return thread_state[t].load(std::memory_order_relaxed) == kThreadReady; }

// Whether `record` lies below split point `point`: one of the blocks working
// for it, or a block of a split point nested below one of those.
bool LiesBelow(const SearchRecord* record, const SearchRecord* point) {
  for (const SearchRecord* at = record; at->parent != nullptr && at->parent != ThreadEndMark(); at = at->parent) {
    if (at->parent == point) return true;
  }
  return false;
}

void MarkFree(SearchRecord* block) {
  block->in_use = 0;
  block->parent = ThreadEndMark();
  SpinUnlock(block->lock);
}

// The statistics counters from cutoff_count to reductions_done.
constexpr int64_t SearchRecord::*kCounters[] = {
    &SearchRecord::cutoff_count,         &SearchRecord::first_move_cutoffs,
    &SearchRecord::evaluations,          &SearchRecord::egtb_probes,
    &SearchRecord::egtb_hits,            &SearchRecord::check_extensions,
    &SearchRecord::one_reply_extensions, &SearchRecord::mate_threat_extensions,
    &SearchRecord::passed_pawn_extensions, &SearchRecord::reductions_tried,
    &SearchRecord::reductions_done,
};

// The first free block of thread t's own 64, or null.
SearchRecord* FreeBlockOf(int t) {
  if (!ThreadIsReady(t)) return nullptr;
  for (int i = 0; i < kBlocksPerThread; ++i) {
    SearchRecord* block = BlockEntry(t, i);
    if (block != nullptr && block->in_use == 0) return block;
  }
  return nullptr;
}

int CountBlocksInUse() {
  int used = 0;
  for (int t = 0; t < ThreadCount(); ++t) {
    if (!ThreadIsReady(t)) continue;
    for (int i = 0; i < kBlocksPerThread; ++i) {
      const SearchRecord* block = BlockEntry(t, i);
      if (block != nullptr && block->in_use) ++used;
    }
  }
  return used;
}

inline int DepthBucket(int depth) { return std::clamp(depth / 4, 0, kDepthBuckets - 1); }

}  // namespace

void ResetSmpProfile() {
  profile.reset_at = CycleCount();
  for (const PlainCounter& c : kPlainCounters) profile.*c.running = 0;
  for (int d = 0; d < kDepthBuckets; ++d) {
    profile.depth_splits[d] = 0;
    profile.depth_nodes[d] = 0;
  }
}

SmpProfile ReadSmpProfile() {
  const uint64_t now = CycleCount();
  SmpProfile p;
  p.cycles = CountedPart(profile.reset_at, now) * static_cast<uint64_t>(ThreadCount());
  for (const PlainCounter& c : kPlainCounters) p.*c.read = profile.*c.running;
  for (int t = 0; t < kMaxThreads; ++t) {
    const uint64_t since = profile.wait_since[t];
    if (since != 0) (profile.wait_own[t] ? p.wait_own_cycles : p.idle_cycles) += CountedPart(since, now);
  }
  for (int d = 0; d < kDepthBuckets; ++d) {
    p.depth_splits[d] = profile.depth_splits[d];
    p.depth_nodes[d] = profile.depth_nodes[d];
  }
  return p;
}

void AddSmpProfile(SmpProfile* total, const SmpProfile& part) {
  total->cycles += part.cycles;
  for (const PlainCounter& c : kPlainCounters) total->*c.read += part.*c.read;
  for (int d = 0; d < kDepthBuckets; ++d) {
    total->depth_splits[d] += part.depth_splits[d];
    total->depth_nodes[d] += part.depth_nodes[d];
  }
}

void CountSplitMove(bool raised, uint64_t nodes) {
  ++profile.moves;
  if (!raised) return;
  ++profile.raised_alpha_moves;
  profile.raised_alpha_nodes += nodes;
}

void SmpLock(SpinLockWord& word) {
  if (word.exchange(1, std::memory_order_acquire) == 0) return;
  const uint64_t start = CycleCount();
  SpinLock(word);
  profile.lock_cycles += CycleCount() - start;
}

uint64_t SearchNodeTotal() {
  // No lock: callers may hold a record lock, which comes after lock_smp.
  uint64_t total = RootRecord()->node_count;
  for (int t = 0; t < ThreadCount(); ++t) {
    // Acquire: a thread's blocks and their entries are whole once it is ready.
    if (thread_state[t].load(std::memory_order_acquire) != kThreadReady) continue;
    for (int i = 0; i < kBlocksPerThread; ++i) {
      const SearchRecord* block = BlockEntry(t, i);
      if (block != nullptr && block != RootRecord() && block->in_use) total += block->node_count;
    }
  }
  return total;
}

namespace {

// What a block needs from the node it helps with: the position, the state of
// the split ply and the plies above it, the killers and the split fields.
void FillBlock(SearchRecord* block, const SearchRecord* parent) {
  const int p = parent->ply;
  block->in_use = 1;
  block->stop = 0;
  for (SearchRecord*& worker : block->workers) worker = nullptr;
  block->worker_count = 0;
  block->pos = parent->pos;
  block->pv[p - 1] = parent->pv[p - 1];
  block->pv[p] = parent->pv[p];
  block->next_status[p] = parent->next_status[p];
  block->saved_hash_key[p] = parent->saved_hash_key[p];
  block->saved_pawn_hash_key[p] = parent->saved_pawn_hash_key[p];
  block->hash_move[p] = parent->hash_move[p];
  for (int side = 0; side < 2; ++side) {
    const int count = parent->repetition_count[side];
    block->repetition_count[side] = count;
    std::memcpy(block->repetition_list[side], parent->repetition_list[side], sizeof(uint64_t) * count);
  }
  block->move_list_end[p] = block->move_list;
  for (int k = 1; k <= p + 1; ++k) {
    block->ply_status[k] = parent->ply_status[k];
    block->current_move[k] = parent->current_move[k];
    block->in_check[k] = parent->in_check[k];
    block->current_phase[k] = parent->current_phase[k];
  }
  std::memcpy(&block->killers[1], &parent->killers[1], sizeof(Move) * 2 * 64);
  block->alpha = parent->alpha;
  block->beta = parent->beta;
  block->value = parent->value;
  block->wtm = parent->wtm;
  block->depth = parent->depth;
  block->ply = parent->ply;
  block->mate_threat = parent->mate_threat;
  block->node_count = 0;
  block->split_value = 0;
  for (auto counter : kCounters) block->*counter = 0;
  std::memcpy(block->root_move_text, parent->root_move_text, sizeof block->root_move_text);
  std::memcpy(block->root_progress_text, parent->root_progress_text, sizeof block->root_progress_text);
}

// Appends to a status line without passing its end.
void Append(char* line, size_t size, size_t* length, const char* text) {
  while (*text != '\0' && *length + 1 < size) line[(*length)++] = *text++;
  line[*length] = '\0';
}

}  // namespace

void AllocateThreadSplitBlocks(int t) {
  if (thread_blocks[t] == nullptr) {
    void* area = AllocatePages(kBlockStride * kBlocksPerThread + kBlockAlignment - 1, t);
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(area) + kBlockAlignment - 1) & ~static_cast<uintptr_t>(kBlockAlignment - 1);
    thread_blocks[t] = reinterpret_cast<SearchRecord*>(start);
  }
  for (int i = 0; i < kBlocksPerThread; ++i) {
    SearchRecord* block = reinterpret_cast<SearchRecord*>(reinterpret_cast<char*>(thread_blocks[t]) + kBlockStride * i);
    BlockEntry(t, i) = block;
    MarkFree(block);
  }
}

void ClearThreadSplitBlocks(int t) {
  for (int i = 0; i < kBlocksPerThread; ++i) {
    SearchRecord* block = BlockEntry(t, i);
    std::memset(static_cast<void*>(block), 0, sizeof(SearchRecord));
    MarkFree(block);
  }
}

void PrepareMainThreadBlocks() {
  if (thread_state[0].load(std::memory_order_acquire) == kThreadReady) return;
  AllocateThreadSplitBlocks(0);
  SpinLock(shared->lock_smp);
  thread_state[0].store(kThreadReady, std::memory_order_release);
  SpinUnlock(shared->lock_smp);
}

bool ThreadMayJoinSplit(int t, const SearchRecord* record) {
  if (shared->thread_work[t] != kNoWork || !ThreadIsReady(t)) return false;
  // A waiting thread sent elsewhere could not come back when its own point
  // is done: the whole line above that point would wait for an unrelated
  // subtree, and the threads it freed would split ever smaller work.
  return split_wait[t] == nullptr || LiesBelow(record, split_wait[t]);
}

bool SplitHelpersAvailable(const SearchRecord* record) {
  // Without lock_smp: the words read are relaxed atomics, and the parents
  // walked are the record's own ancestors, fixed while it is in use.
  for (int t = 0; t < ThreadCount(); ++t) {
    if (t != record->thread_id && ThreadMayJoinSplit(t, record)) return true;
  }
  return false;
}

int TakeSplitGroup(SearchRecord* record) {
  const int threads = ThreadCount();
  const int own = record->thread_id;
  // The splitting thread joins first whenever the group has room for a
  // helper beside it: it may help only below its own point while it waits,
  // so a split that left it out (its number coming after the group's) kept
  // it idle until its helpers split again.
  const bool own_first = shared->smpgroup >= 2;
  record->worker_count = 0;
  for (SearchRecord*& worker : record->workers) worker = nullptr;
  int taken = 0;
  bool helper = false;
  auto join = [&](int t) {
    SearchRecord* block = AcquireSplitBlock(record, t);
    if (block == nullptr) return;
    if (t != own && split_wait[t] != nullptr) {
      ++profile.waiter_blocks;
      if (!LiesBelow(record, split_wait[t])) ++profile.unrelated_blocks;
    }
    record->workers[t] = block;
    block->thread_id = t;
    block->parent = record;
    ++record->worker_count;
    ++taken;
    helper = helper || t != own;
  };
  // For the profile: whether taking blocks in thread order alone would have
  // filled the group before the splitting thread's number.
  int below_own = 0;
  for (int t = 0; t < own; ++t) below_own += ThreadMayJoinSplit(t, record) ? 1 : 0;
  if (own_first) join(own);
  for (int t = 0; t < threads && taken < shared->smpgroup; ++t) {
    if (t == own ? own_first : !ThreadMayJoinSplit(t, record)) continue;
    join(t);
  }
  if (helper) {
    if (own_first && below_own >= shared->smpgroup) ++profile.owner_first;
    return taken;
  }
  // The splitting thread alone is no split.
  for (SearchRecord*& worker : record->workers) {
    if (worker != nullptr) MarkFree(worker);
    worker = nullptr;
  }
  record->worker_count = 0;
  return 0;
}

int TrySplitSearch(SearchRecord* record) {
  // Split only when some ready thread is idle and the node is still wanted.
  SmpLock(shared->lock_smp);
  const int threads = ThreadCount();
  const int own = record->thread_id;
  bool any_idle = false;
  for (int t = 0; t < threads && !any_idle; ++t) any_idle = t != own && ThreadMayJoinSplit(t, record);
  if (!any_idle || record->stop) {
    SpinUnlock(shared->lock_smp);
    return 0;
  }

  // The splitting thread is available for its own split point.
  ++shared->smp_splits;
  shared->thread_work[own] = kNoWork;
  const int taken = TakeSplitGroup(record);
  record->split_value = record->value;
  record->split_best = record->value;

  // No helper could be given a block: the node is searched alone.
  if (taken == 0) {
    shared->thread_work[own] = record;
    SpinUnlock(shared->lock_smp);
    return 0;
  }

  ++profile.splits;
  ++profile.depth_splits[DepthBucket(record->depth)];
  if (record->ply == 1) ++profile.root_splits;
  if (record->ply > 1 && record->beta > record->alpha + 1) ++profile.pv_splits;

  // Each thread learns of its block last, still under the lock.
  const uint64_t handed_at = CycleCount();
  for (int t = 0; t < threads; ++t) {
    if (record->workers[t] == nullptr) continue;
    record->workers[t]->handed_at = handed_at;
    shared->thread_work[t] = record->workers[t];
  }
  SpinUnlock(shared->lock_smp);

  // Work on the split point until every block working for it is merged.
  const uint64_t nodes_before = record->node_count;
  HelperIdleLoop(own, record);
  if (record->node_count == nodes_before) ++profile.empty_splits;
  return 1;
}

SearchRecord* AcquireSplitBlock(SearchRecord* parent, int t) {
  // A free block of thread t, else of any ready thread.
  const uint64_t start = CycleCount();
  SearchRecord* block = FreeBlockOf(t);
  if (block == nullptr) {
    ++block_warning_count;
    if (block_warning_count < kBlockWarningLimit)
      PrintMasked(DISPLAY_GENERAL, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", t);
    for (int u = 0; u < ThreadCount() && block == nullptr; ++u) block = FreeBlockOf(u);
    if (block == nullptr) {
      if (block_warning_count < kBlockWarningLimit) PrintMasked(DISPLAY_GENERAL, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }

  // The most blocks ever in use at once, for the search statistics.
  const int used = CountBlocksInUse();
  if (used > shared->max_blocks_used) shared->max_blocks_used = used;

  FillBlock(block, parent);
  profile.copy_cycles += CycleCount() - start;
  ++profile.blocks;
  return block;
}

void MergeSplitBlockIntoParent(SearchRecord* parent, SearchRecord* block, int value) {
  const int p = parent->ply;
  if (block->stop) {
    if (!parent->stop) profile.stopped_nodes += block->node_count;
    profile.after_stop_nodes += block->node_count - std::min<uint64_t>(block->stop_nodes, block->node_count);
  }
  // A stopped parent's own count after its stop leaves out what its blocks bring.
  if (parent->stop) parent->stop_nodes += block->node_count;
  if (block->node_count == 0) ++profile.empty_blocks;
  profile.depth_nodes[DepthBucket(parent->depth)] += block->node_count;
  if (p > 1 && parent->beta > parent->alpha + 1) profile.pv_split_nodes += block->node_count;
  if (block->node_count > 0 && !block->stop && value > parent->split_value) {
    parent->pv[p] = block->pv[p];
    parent->split_value = value;
    std::memcpy(&parent->killers[1], &block->killers[1], sizeof(Move) * 2 * 64);
  }
  parent->node_count += block->node_count;
  for (auto counter : kCounters) parent->*counter += block->*counter;
  std::memcpy(parent->root_move_text, block->root_move_text, sizeof parent->root_move_text);
  block->in_use = 0;
}

void StopSplitSubtree(SearchRecord* block) {
  SpinLock(block->lock);
  if (!block->stop) block->stop_nodes = block->node_count;
  block->stop = 1;
  for (int t = 0; t < ThreadCount(); ++t) {
    if (block->workers[t] != nullptr) StopSplitSubtree(block->workers[t]);
  }
  SpinUnlock(block->lock);
}

// A root whose score has dropped by more than this since the last iteration
// is not split until a third of its moves are done: the best move may
// still change, and the first moves are the likely candidates.
constexpr int kRootSplitScoreDrop = 33;

int RootSplitPermitted() {
  int first_untaken = 0;
  while (first_untaken < shared->root_count && (shared->root_list[first_untaken].status & TAKEN)) ++first_untaken;
  if (first_untaken < shared->root_count && (shared->root_list[first_untaken].status & STRONG_ALTERNATIVE)) return 0;
  return (shared->root_best >= shared->previous_root_best - kRootSplitScoreDrop || first_untaken > shared->root_count / 3) ? 1 : 0;
}

void PrintSplitTreeStatus(SearchRecord* block, int first_ply, int indent, int last_ply) {
  char line[1024];
  char part[64];
  size_t length = 0;
  line[0] = '\0';
  if (first_ply == 1) {
    int untaken = 0;
    for (int i = 0; i < shared->root_count; ++i) {
      if (!(shared->root_list[i].status & TAKEN)) ++untaken;
    }
    std::snprintf(part, sizeof part, "%d:%d/%d  ", 1, untaken, shared->root_count);
    Append(line, sizeof line, &length, part);
  } else {
    for (int i = 0; i < indent - 6; ++i) Append(line, sizeof line, &length, " ");
    std::snprintf(part, sizeof part, "[p%2d] ", block->thread_id);
    Append(line, sizeof line, &length, part);
  }
  int child_indent = 0;
  for (int p = first_ply > 2 ? first_ply : 2; p <= last_ply && p < 65; ++p) {
    // The selectors clear an entry as they hand its move out.
    const Move* begin = block->move_list_end[p - 1];
    const Move* end = block->move_list_end[p];
    int left = 0;
    int total = 0;
    if (begin != nullptr && end != nullptr && end >= begin) {
      total = static_cast<int>(end - begin);
      for (const Move* m = begin; m < end; ++m) {
        if (*m != 0) ++left;
      }
    }
    std::snprintf(part, sizeof part, "%d:%d/%d  ", p, left, total);
    Append(line, sizeof line, &length, part);
    if (p % 8 == 0) Append(line, sizeof line, &length, "\n");
    if (block->worker_count > 1 && p == block->ply) {
      child_indent = static_cast<int>(length);
      break;
    }
    if (first_ply > 1) break;
  }
  PrintConsole("%s\n", line);
  if (first_ply == 1 && block->worker_count != 0) {
    for (int t = 0; t < ThreadCount(); ++t) {
      if (block->workers[t] != nullptr) PrintSplitTreeStatus(block->workers[t], block->ply + 1, child_indent, last_ply);
    }
  }
}

RootMoveEntry* FindRootEntry(Move move) {
  for (int i = 0; i < shared->root_count; ++i) {
    if (shared->root_list[i].move == move) return &shared->root_list[i];
  }
  return nullptr;
}

namespace {

// A helper leaving its top level: it no longer counts and is never given work.
void LeaveIdleLoop(int t) {
  SpinLock(shared->lock_smp);
  --shared->running_threads;
  --shared->initialized_threads;
  thread_state[t].store(kThreadEnded, std::memory_order_relaxed);
  SpinUnlock(shared->lock_smp);
}

}  // namespace

bool PollInputAndClock(SearchRecord* record, int ply) {
  if (--shared->poll_countdown > 0) return false;
  shared->poll_countdown = shared->poll_interval_nodes;
  if (InputWaiting()) HandleInputDuringSearch(ply);
  if (ShouldStopForTime(record, 0)) {
    ++shared->stop_on_time;
    shared->stop_now = 1;
    return true;
  }
  // Short of a node limit, the next look comes once thread 0's share of the
  // rest is spent, so the search ends close to it at any thread count.
  const int node_limit = search_node_limit;
  if (node_limit != 0) {
    const int64_t rest = int64_t{static_cast<uint32_t>(node_limit)} - static_cast<int64_t>(SearchNodeTotal());
    const int64_t share = rest / std::max<int>(shared->max_threads, 1);
    if (share < shared->poll_countdown) shared->poll_countdown = static_cast<int32_t>(std::max<int64_t>(share, 1));
  }
  return false;
}

int HelperIdleLoop(int t, SearchRecord* waiting) {
  bool helped_elsewhere = false;
  // Split points nest: the outer wait's point holds again once this one is done.
  SmpLock(shared->lock_smp);
  SearchRecord* const outer_wait = split_wait[t];
  SpinUnlock(shared->lock_smp);
  for (;;) {
    // Idle until work comes, the waited split point is finished, or (at a
    // helper's top level only) the helpers are told to quit.
    SmpLock(shared->lock_smp);
    ++shared->idle_threads;
    split_wait[t] = waiting;
    SpinUnlock(shared->lock_smp);
    BeginWait(t, waiting != kNoWork);
    if (waiting == kNoWork) {
      for (SpinWait wait; shared->thread_work[t] == kNoWork && !shared->quit_threads;) wait.Pause();
      if (shared->quit_threads) {
        EndWait(t);
        LeaveIdleLoop(t);
        return 0;
      }
    } else {
      // Thread 0 keeps an eye on the clock and the input while its helpers
      // finish: nobody else does, and their subtrees may outlast the time.
      // It looks once every centisecond: counted in turns of the wait, which
      // turns into naps when it lasts, the node countdown would take a
      // large part of a second. Once the search is stopped there is nothing
      // left to look for, and a second time stop would be counted twice.
      int polled_at = ClockCentiseconds();
      for (SpinWait wait; waiting->worker_count != 0 && shared->thread_work[t] == kNoWork;) {
        if (t == 0 && !shared->stop_now && ClockCentiseconds() != polled_at) {
          polled_at = ClockCentiseconds();
          shared->poll_countdown = 1;
          PollInputAndClock(waiting, waiting->ply);
        }
        wait.Pause();
      }
    }
    EndWait(t);

    // Claim the work under the lock, which also makes the block's contents
    // visible.
    SmpLock(shared->lock_smp);
    if (shared->thread_work[t] == kNoWork) shared->thread_work[t] = waiting;
    --shared->idle_threads;
    SearchRecord* work = shared->thread_work[t];
    if (work == ThreadEndMark() && waiting != kNoWork) {
      // Only a helper at its top level can end; a thread waiting for its own
      // split point keeps waiting.
      shared->thread_work[t] = kNoWork;
      work = kNoWork;
    }
    split_wait[t] = work == waiting ? outer_wait : waiting;
    SpinUnlock(shared->lock_smp);

    // Nothing yet, the own split point finished, the end mark, or a block to search.
    if (work == kNoWork) continue;
    if (work == waiting) {
      if (helped_elsewhere) {
        ++profile.late_returns;
        profile.late_cycles += CountedPart(waiting->finished_at, CycleCount());
      }
      return 0;
    }
    if (work == ThreadEndMark()) {
      LeaveIdleLoop(t);
      return 0;
    }
    profile.handoff_cycles += CountedPart(work->handed_at, CycleCount());
    if (waiting != kNoWork && work->parent != waiting) helped_elsewhere = true;
    SearchSplitPoint(work, t);
  }
}
