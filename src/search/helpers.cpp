#include "search/helpers.h"

#include <algorithm>

#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "platform/numa.h"
#include "platform/threads.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/interior_search.h"
#include "search/move_select.h"
#include "search/root_pick.h"
#include "search/smp.h"
#include "search/split_hook.h"

namespace {

// Launch and join happen on the main thread only.
ThreadHandle helper_handles[kMaxThreads];
bool helper_launched[kMaxThreads];

inline bool SplitStopped(const SearchRecord* block) { return shared->stop_now || block->stop; }

void JoinHelper(int t) {
  JoinThread(helper_handles[t]);
  helper_launched[t] = false;
  SpinLock(shared->lock_smp);
  thread_state[t].store(kThreadAbsent, std::memory_order_relaxed);
  SpinUnlock(shared->lock_smp);
}

// Root entries are found by their move: a helper's improvement may have
// re-ordered the list since the move was handed out. The root record's lock
// keeps the list still meanwhile.
void SetRootMoveNodes(SearchRecord* root, Move move, uint64_t nodes) {
  SmpLock(root->lock);
  if (RootMoveEntry* entry = FindRootEntry(move)) entry->nodes = nodes;
  SpinUnlock(root->lock);
}

void ReleaseRootMove(SearchRecord* root, Move move) {
  SmpLock(root->lock);
  if (RootMoveEntry* entry = FindRootEntry(move)) entry->status &= ~TAKEN;
  SpinUnlock(root->lock);
}

// The next move of the split node, taken from the parent's own selector
// under its lock; 0 when none is left. Also tells whether it is the only
// reply to a check, and the best value the siblings have found so far.
int TakeSplitMove(SearchRecord* parent, SearchRecord* block, int p, int wtm, bool* single_reply, int* sibling_best) {
  SmpLock(parent->lock);
  *sibling_best = p == 1 ? shared->root_best.load() : parent->split_best.load();
  // A stopped block takes no further move: a sibling's fail high has made
  // the rest of the node needless, and the selector's current move now names
  // that sibling's refutation.
  if (block->stop) {
    SpinUnlock(parent->lock);
    block->current_move[p] = 0;
    return 0;
  }
  int phase;
  if (p == 1) {
    phase = PickNextRootMove(parent, block, wtm);
    block->root_move_index = parent->root_move_index;
    *single_reply = block->in_check[1] && shared->root_count == 1;
  } else {
    phase = block->in_check[p] ? SelectNextEvasion(parent, p, wtm) : SelectNextMove(parent, p, wtm);
    *single_reply = block->in_check[p] && parent->move_list_end[p] - parent->move_list_end[p - 1] == 1;
  }
  block->current_phase[p] = static_cast<int8_t>(phase);
  block->current_move[p] = phase != 0 ? parent->current_move[p] : 0;
  SpinUnlock(parent->lock);
  return phase;
}

// A block's better value, for the count of moves its siblings search with a
// lower alpha.
void PublishSplitBest(SearchRecord* parent, int value) {
  int best = parent->split_best;
  while (value > best && !parent->split_best.compare_exchange(best, value)) {
  }
}

// A fail high in one block: the work of its siblings is no longer needed.
// The refuting move becomes the split node's current move, which the node
// records as its killer and stores as its hash move (the selector's current
// move is only the last one handed out).
void StopSiblings(SearchRecord* parent, SearchRecord* block, int t, Move refutation) {
  SmpLock(shared->lock_smp);
  ++shared->smp_aborts;
  SmpLock(parent->lock);
  if (!block->stop) {
    parent->current_move[block->ply] = refutation;
    for (int u = 0; u < ThreadCount(); ++u) {
      if (u != t && parent->workers[u] != nullptr) StopSplitSubtree(parent->workers[u]);
    }
  }
  SpinUnlock(parent->lock);
  SpinUnlock(shared->lock_smp);
}

void MergeBlock(SearchRecord* parent, SearchRecord* block, int t, int value) {
  SmpLock(shared->lock_smp);
  SmpLock(parent->lock);
  MergeSplitBlockIntoParent(parent, block, value);
  if (parent->worker_count == 1) parent->finished_at = CycleCount();
  --parent->worker_count;
  parent->workers[t] = nullptr;
  SpinUnlock(parent->lock);
  shared->thread_work[t] = kNoWork;
  SpinUnlock(shared->lock_smp);
}

}  // namespace

// Thread t's share of a split node: the node's remaining moves, one at a
// time, each searched as the interior search searches a later move, with
// the best alpha of the block and its siblings. Root moves also get their
// node counts and report improvements. The block is merged at the end with
// the best value it found itself (a sibling's value is that sibling's to
// pass on, with its line).
void SearchSplitPoint(SearchRecord* block, int t) {
  SearchRecord* parent = block->parent;
  const int p = block->ply;
  const int beta = block->beta;
  const int wtm = block->wtm;
  const int depth = block->depth;
  const int mate_threat = block->mate_threat;
  int alpha = block->alpha;  // the window's lower bound
  int best = block->alpha;   // this block's own best
  Move interrupted = 0;  // a root move whose search a stop cut short

  for (;;) {
    bool single_reply = false;
    int sibling_best = alpha;
    const int phase = TakeSplitMove(parent, block, p, wtm, &single_reply, &sibling_best);
    if (phase == 0) break;
    const Move move = block->current_move[p];
    ApplyMove(block, p, move, wtm);
    if (!block->in_check[p] && IsSquareAttackedBy(block, block->pos.king_square[wtm], wtm ^ 1)) {
      RetractMove(block, p, move, wtm);
      if (SplitStopped(block)) break;
      continue;
    }

    // A sibling's better value raises this block's alpha, as the node's own
    // thread would raise it: searched against its own lower alpha, a move
    // that beats only that alpha passes the null window and is searched
    // again with the full one, for a value that can no longer count.
    const bool raised = alpha < sibling_best && sibling_best < beta;
    if (raised) alpha = sibling_best;
    const uint64_t nodes_before = block->node_count;
    const int value = SearchMadeMove(block, alpha, beta, wtm, depth, p, mate_threat, phase, false, single_reply);
    CountSplitMove(raised, block->node_count - nodes_before);
    if (SplitStopped(block)) {
      RetractMove(block, p, move, wtm);
      interrupted = move;
      break;
    }
    if (p == 1) SetRootMoveNodes(parent, move, block->node_count - nodes_before);
    if (value > alpha) {
      alpha = value;
      best = value;
      if (p > 1 && value < beta) PublishSplitBest(parent, value);
      if (p == 1) {
        SmpLock(shared->lock_root);
        if (value > shared->root_best) {
          RecordRootImprovement(block, value, beta);
          shared->root_best = value;
        }
        SpinUnlock(shared->lock_root);
      }
      if (value >= beta) {
        RetractMove(block, p, move, wtm);
        StopSiblings(parent, block, t, move);
        MergeBlock(parent, block, t, best);
        return;
      }
    }
    RetractMove(block, p, move, wtm);
    if (SplitStopped(block)) break;
  }

  // A root move cut short counts as not searched, so the iteration's next
  // search of the root picks it again.
  if (p == 1 && block->stop && interrupted != 0) ReleaseRootMove(parent, interrupted);
  MergeBlock(parent, block, t, best);
}

namespace {

// Threads that have left their idle loop are joined, so none lingers.
void JoinEndedHelpers() {
  for (int t = 1; t < kMaxThreads; ++t) {
    if (helper_launched[t] && thread_state[t].load(std::memory_order_acquire) == kThreadEnded) JoinHelper(t);
  }
}

bool AllHelpersReady() {
  const int count = ThreadCount();
  for (int t = 1; t < count; ++t) {
    if (thread_state[t].load(std::memory_order_acquire) != kThreadReady) return false;
  }
  return true;
}

// Every helper leaves its idle loop; the driver lowers the flags again.
void EndAllHelpers() {
  shared->quit_threads = 1;
  for (SpinWait wait; shared->running_threads != 0;) wait.Pause();
  shared->quit_threads = 0;
  shared->idle_threads = 0;
  for (int t = 1; t < kMaxThreads; ++t) {
    if (helper_launched[t]) JoinHelper(t);
  }
}

}  // namespace

int HelperThreadMain(int t) {
  AllocateThreadSplitBlocks(t);
  ClearThreadSplitBlocks(t);
  SpinLock(shared->lock_smp);
  ++shared->initialized_threads;
  // Release: the node total reads the blocks of a ready thread without lock_smp.
  thread_state[t].store(kThreadReady, std::memory_order_release);
  SpinUnlock(shared->lock_smp);
  // The start-up barrier. A helper that has not seen every thread ready
  // before the search ends (another may already have left again) stops
  // waiting when told to quit or given work; the idle loop takes over.
  for (SpinWait wait; !AllHelpersReady() && !shared->quit_threads && shared->thread_work[t] == kNoWork;) {
    wait.Pause();
  }
  HelperIdleLoop(t, kNoWork);
  return 0;
}

void WaitForHelperThreads() {
  for (SpinWait wait; !AllHelpersReady();) wait.Pause();
}

void StartHelperThreads() {
  JoinEndedHelpers();
  const int count = ThreadCount();
  if (count > 1) {
    PrepareMainThreadBlocks();
    for (int t = 1; t < count; ++t) {
      // A number whose thread ended, or is about to, is started afresh.
      if (helper_launched[t] && (thread_state[t].load(std::memory_order_acquire) == kThreadEnded ||
                                 shared->thread_work[t] == ThreadEndMark())) {
        JoinHelper(t);
      }
      if (helper_launched[t]) continue;
      PrintMasked(DISPLAY_GENERAL, "starting thread %d\n", t);
      SpinLock(shared->lock_smp);
      shared->thread_work[t] = kNoWork;
      thread_state[t].store(kThreadStarting, std::memory_order_relaxed);
      SpinUnlock(shared->lock_smp);
      if (!LaunchThreadOnNode(HelperThreadMain, t, &helper_handles[t])) {
        // The threads there are become all there is.
        thread_state[t].store(kThreadAbsent, std::memory_order_relaxed);
        PrintMasked(PRINT_ALWAYS, "ERROR.  unable to start thread %d, using %d threads.\n", t, t);
        shared->max_threads = t;
        break;
      }
      helper_launched[t] = true;
      SpinLock(shared->lock_smp);
      ++shared->running_threads;
      SpinUnlock(shared->lock_smp);
    }
  }
  WaitForHelperThreads();
}

void EndHelperThreadsAfterSearch() {
  if (shared->smpnice && !ponder && shared->running_threads != 0) {
    PrintMasked(DISPLAY_GENERAL, "terminating SMP processes.");
    EndAllHelpers();
  }
  JoinEndedHelpers();
}

void StopAllHelperThreads() {
  if (LiveHelperThreads() == 0 && shared->running_threads == 0) return;
  EndAllHelpers();
}

void MarkHelpersToEnd(int count) {
  SpinLock(shared->lock_smp);
  for (int t = std::max(count, 1); t < kMaxThreads; ++t) {
    if (shared->thread_work[t] == kNoWork) shared->thread_work[t] = ThreadEndMark();
  }
  SpinUnlock(shared->lock_smp);
}

int LiveHelperThreads() {
  int live = 0;
  for (int t = 1; t < kMaxThreads; ++t) live += helper_launched[t] ? 1 : 0;
  return live;
}
