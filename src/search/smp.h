// Split points and SMP blocks of the parallel search. A thread searching a
// node whose first move is done offers the remaining moves to idle threads:
// it takes one SMP block (a spare search record) per thread that joins,
// itself included when its number comes within the group size, fills each
// from the node's record, and then helps like any other thread; moves are
// handed out one at a time from the node's own selector. A finished block is
// merged back into the node's record; a fail high stops its siblings.
//
// Locks, in their order: lock_smp, then record locks (a split point before
// the blocks working for it), then lock_io. lock_root is taken alone (it may
// take the root record's lock and lock_io inside it).
//
// Who writes what: thread_state and split_wait change under lock_smp (a
// launcher before its thread exists; a ready state with a release store);
// block_warning_count is counted under lock_smp.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "records/search_record.h"
#include "records/shared.h"

// thread_work values besides a record: no work (the thread is idle and may
// be given a block) and the mark that tells a helper thread to end. A free
// block's parent holds the same all-ones mark: it belongs to no split point.
constexpr SearchRecord* kNoWork = nullptr;
inline SearchRecord* ThreadEndMark() { return reinterpret_cast<SearchRecord*>(~uintptr_t{0}); }

// The number of search threads "mt" asks for, 1 to kMaxThreads.
inline int ThreadCount() { return std::clamp<int>(shared->max_threads, 1, kMaxThreads); }

// Where a thread number stands. Only a ready thread (blocks prepared) is
// handed work or has its blocks looked at; thread 0 is ready once its blocks
// exist. Changed under lock_smp (by the launcher before the thread exists).
enum ThreadState : int { kThreadAbsent = 0, kThreadStarting, kThreadReady, kThreadEnded };
extern std::atomic<int> thread_state[kMaxThreads];

// Times a thread's own blocks were all taken (the warning shows five times).
extern int32_t block_warning_count;

// Where the threads' time goes in a parallel search, for the benchmark and
// the tests: waits in cycles of CycleCount, summed over all threads, and
// event counts. Only the parallel paths count (the one-thread search never
// reaches them), with relaxed atomics.
struct SmpProfile {
  uint64_t cycles = 0;           // all threads' time since the reset: wall cycles x thread count
  uint64_t idle_cycles = 0;      // helpers at their top level, waiting for work
  uint64_t wait_own_cycles = 0;  // threads that split, waiting for their helpers with nothing to do
  uint64_t lock_cycles = 0;      // waiting for lock_smp or a split point's lock
  uint64_t copy_cycles = 0;      // finding and filling SMP blocks (under lock_smp)
  uint64_t splits = 0;           // split points created
  uint64_t root_splits = 0;      // of those, at the root
  uint64_t pv_splits = 0;        // of those, below the root with an open window (beta > alpha + 1)
  uint64_t pv_split_nodes = 0;   // nodes merged from the blocks of those
  uint64_t blocks = 0;           // blocks handed out
  uint64_t moves = 0;            // moves searched in blocks
  uint64_t raised_alpha_moves = 0;  // of those, searched with alpha raised to a sibling's better value
  uint64_t raised_alpha_nodes = 0;  // the nodes of those moves (their helpers' included)
  uint64_t stopped_nodes = 0;    // nodes of blocks a sibling's fail high stopped (their helpers' included)
  uint64_t after_stop_nodes = 0; // of those, searched after the stop was raised
  uint64_t empty_blocks = 0;     // blocks that got no move
  uint64_t empty_splits = 0;     // split points none of whose blocks got a move
  uint64_t owner_first = 0;      // splits whose own thread came after a full group of idle ones
  uint64_t waiter_blocks = 0;    // blocks handed to a thread waiting for its own split point
  uint64_t unrelated_blocks = 0; // of those, for a split that does not lie below the point it waits for
  uint64_t late_returns = 0;     // split points finished while their owner searched elsewhere
  uint64_t late_cycles = 0;      // the time those owners came back late
  uint64_t handoff_cycles = 0;   // from handing a block to a thread until it takes it up
  uint64_t depth_splits[8] = {};  // splits by remaining depth in plies (7: 7 or more)
  uint64_t depth_nodes[8] = {};   // nodes of their blocks
};

// Starts counting afresh; ReadSmpProfile gives the counts since then.
void ResetSmpProfile();
SmpProfile ReadSmpProfile();
void AddSmpProfile(SmpProfile* total, const SmpProfile& part);

// The block search's share of the counting: one move searched by a block
// in `nodes` nodes, with alpha raised to a sibling's better value when
// `raised`.
void CountSplitMove(bool raised, uint64_t nodes);

// Takes a lock of the parallel search, counting the time it waits.
void SmpLock(SpinLockWord& word);

// Gives thread t its 64 blocks on node t, allocated once per thread number
// and reused by every later start under that number, entered in block_table
// as free blocks.
void AllocateThreadSplitBlocks(int t);

// Zero-fills thread t's blocks (from the calling thread, so the pages are
// touched from its node) and marks them free.
void ClearThreadSplitBlocks(int t);

// Thread 0's blocks, allocated on first use; thread 0 is then ready.
void PrepareMainThreadBlocks();

// The nodes of the whole search so far, all threads together: the root
// record's and those of every block not yet merged into its parent (a block
// being merged that moment may count twice). Takes no lock.
uint64_t SearchNodeTotal();

// Whether a node with `depth` quarter plies left at `ply` is deep enough,
// for its distance from the root, to be worth splitting ("smpmin" percent).
inline bool SplitDepthAllowed(int depth, int ply) { return depth >= (depth + 4 * ply) * shared->smpmin / 100; }

// Whether thread t may be given a block of a split at `record` now: it has
// no work and, when it waits for a split point of its own, the split lies
// below that point (in a block working for it, or deeper). Under lock_smp.
bool ThreadMayJoinSplit(int t, const SearchRecord* record);

// Whether some thread other than the record's own may join a split at
// `record` now: a hint taken without lock_smp, so that a node whose only
// idle threads wait for unrelated split points does not take the lock for
// nothing after every move. TrySplitSearch decides under the lock.
bool SplitHelpersAvailable(const SearchRecord* record);

// The split point each thread waits for in its idle loop; null at a helper's
// top level and while the thread searches. Changed under lock_smp.
extern Relaxed<SearchRecord*> split_wait[kMaxThreads];

// The blocks of a split at `record`, under lock_smp: at most smpgroup, the
// splitting thread's own first (when smpgroup leaves room for a helper
// beside it), then one for each thread that may join, lowest number first.
// Each is linked to the record as its worker. The number taken, or 0 (and
// none kept) when no thread but the splitting one got a block.
int TakeSplitGroup(SearchRecord* record);

// Offers the node of `record`, whose split fields are set, to idle threads.
// 1 when it was split: every block has been merged back, the best merged
// value is in split_value and its line in pv[ply]. 0 when no split happened.
int TrySplitSearch(SearchRecord* record);

// Sets the split fields of the node at `ply` (its window, side, depth and
// mate threat; the value so far is alpha) and offers it with TrySplitSearch.
inline int OfferSplit(SearchRecord* record, int alpha, int beta, int wtm, int depth, int ply, int mate_threat) {
  record->alpha = alpha;
  record->value = alpha;
  record->beta = beta;
  record->wtm = wtm;
  record->ply = ply;
  record->depth = depth;
  record->mate_threat = mate_threat;
  return TrySplitSearch(record);
}

// A free block of thread t (or, when all of t's are taken, of any ready
// thread) filled from `parent`; null when none is free. Under lock_smp.
SearchRecord* AcquireSplitBlock(SearchRecord* parent, int t);

// Folds a finished block into its split point: the value, line and killers
// when the block searched something, was not stopped and beat split_value;
// its counters always. Under lock_smp and the parent's lock.
void MergeSplitBlockIntoParent(SearchRecord* parent, SearchRecord* block, int value);

// Sets stop in a block and in every block working for it, taking their
// locks parent first.
void StopSplitSubtree(SearchRecord* block);

// 1 when the root may be split now.
int RootSplitPermitted();

// The "." status display of a split tree: move counts per ply of `block`
// and, from the root, of the blocks working for it.
void PrintSplitTreeStatus(SearchRecord* block, int first_ply, int indent, int last_ply);

// The root entry of `move`, found by its move word (entries move while a
// root split re-orders the list); null when the move is not in the list.
RootMoveEntry* FindRootEntry(Move move);

// The wait of thread t for work: `waiting` is the split point the thread
// created and waits for (it returns once every block of it is merged), or
// null at a helper's top level (it returns when the helper must end). Blocks
// handed to the thread meanwhile are searched and merged from here.
int HelperIdleLoop(int t, SearchRecord* waiting);

// Thread 0's periodic look at the input and the clock, counted down by its
// nodes (and by its turns while it waits at a split point). True when the
// search must stop for time.
bool PollInputAndClock(SearchRecord* record, int ply);
