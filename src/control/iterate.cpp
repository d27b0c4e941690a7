#include "control/iterate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/clock.h"
#include "base/kibitz.h"
#include "base/output.h"
#include "board/apply.h"
#include "board/attack_tests.h"
#include "board/move_candidates.h"
#include "book/book.h"
#include "control/root_moves.h"
#include "control/search_hook.h"
#include "control/search_stats.h"
#include "control/solution.h"
#include "control/time_alloc.h"
#include "control/variation.h"
#include "egtb/probe.h"
#include "records/globals.h"
#include "records/search_record.h"
#include "records/shared.h"
#include "search/helpers.h"  // helper thread start and end
#include "search/root_search.h"
#include "search/settings.h"
#include "search/smp.h"
#include "search/trans_table.h"

namespace {

constexpr int kAspirationHalfWidth = 40;
constexpr int kOpenBound = 32769;
constexpr int kLastIteration = 60;
constexpr int kClockForFullSearch = 5;  // centiseconds; with less only a quick search
constexpr int kQuickSearchIterations = 2;
constexpr int64_t kQuickSearchLeastNodes = 1000;  // about a one-ply search with its captures
constexpr int kMatedRoot = MatedIn(1);         // no legal move while in check
constexpr int kNpsSeedPerThread = 150000;
constexpr int kPollFloor = 50000;
constexpr int kPollCap = 3000000;
constexpr int kFirstProgressTime = 1500;
constexpr uint64_t kStatusNodesThreshold = 1000;  // first move's nodes before the bits are set
constexpr int kStrongAlternativeEntries = 16;
constexpr int32_t kFailHighBits = FAIL_HIGH_1 | FAIL_HIGH_2 | FAIL_HIGH_3;

// The state of one call that lives beside the shared record.
struct DriverState {
  int wtm;
  int tb_stop_allowed;    // a tablebase hit at the root may end the search
  int solved_iterations;  // consecutive iterations that answered the test position
  int allocated_target;   // the time_limit the allocation gave, before any stretch
  int last_iteration;     // a quick search's depth, else 0
};

inline int Elapsed(int from, int to) { return ElapsedCentiseconds(from, to); }

inline int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Nodes per second over `centiseconds`.
inline int32_t NodeRate(uint64_t nodes, int centiseconds) {
  return ClampToInt(static_cast<int64_t>(nodes * 100 / static_cast<uint64_t>(centiseconds)));
}

inline bool AboveNoise(uint64_t nodes) {
  return static_cast<uint64_t>(static_cast<uint32_t>(static_cast<int>(shared->noise_level))) < nodes;
}

inline bool SearchStopped() { return shared->stop_now || shared->stop_on_time; }

int WidenAlphaAfterFailLow(int32_t status, int alpha) {
  if (status & FAIL_LOW_3) return -kOpenBound;
  if (status & FAIL_LOW_2) return alpha - 200;
  if (status & FAIL_LOW_1) return alpha - 100;
  return alpha;
}

int WidenBetaAfterFailHigh(int32_t status, int beta) {
  if (status & FAIL_HIGH_3) return kOpenBound;
  if (status & FAIL_HIGH_2) return beta + 200;
  if (status & FAIL_HIGH_1) return beta + 100;
  return beta;
}

// The next of three fail bits that the status does not hold yet (the third
// once all are held).
inline int32_t NextFailBit(int32_t status, int32_t first, int32_t second, int32_t third) {
  if (!(status & first)) return first;
  if (!(status & second)) return second;
  return third;
}

// A tablebase value at the root may not end the search when an en-passant
// capture could change it: the highest pawns of the two sides stand on
// neighbouring files where one could pass the other.
int TablebaseStopAllowed(const SearchRecord* root) {
  const Bitboard white_pawns = root->pos.bitboards[kWhite][kPawn];
  const Bitboard black_pawns = root->pos.bitboards[kBlack][kPawn];
  if (white_pawns == 0 || black_pawns == 0) return 1;
  const int w = HighestBit(white_pawns);
  const int b = HighestBit(black_pawns);
  if (std::abs(File(w) - File(b)) != 1) return 1;
  if (Rank(w) == 1) {
    if (Rank(b) >= 3) return 0;
  } else if (Rank(b) == 6 && Rank(w) < 5) {
    return 0;
  }
  return root->ply_status[1].ep_square != 0 ? 0 : 1;
}

// The engine's own move on the clock with all but a few centiseconds gone:
// a search by the clock would lose on time.
bool LittleTimeLeft() {
  return shared->thinking && !shared->pondering && !analyze_mode && !shared->puzzling && !shared->book_search &&
         shared->search_time_limit == 0 && shared->engine_clock < kClockForFullSearch;
}

// The nodes half of what is left on the clock buys at the average speed
// (before any search has measured it, the start-up guess for one thread).
int64_t QuickSearchNodes() {
  const int64_t speed = shared->nps_average > 0 ? shared->nps_average : kNpsSeedPerThread;
  return std::max<int64_t>(shared->engine_clock, 0) * speed / 200;
}

bool IsRootMove(Move move) {
  for (int i = 0; i < shared->root_count; ++i)
    if (move != 0 && shared->root_list[i].move == move) return true;
  return false;
}

// A move to play even when no search finished one: the line kept from the
// last search, else the first of the root list (the best by its ordering).
void KeepAMoveToPlay(SearchRecord* root) {
  if (!shared->thinking || shared->pondering || analyze_mode || shared->puzzling || shared->root_count == 0) return;
  if (root->pv[0].pathl >= 1 && IsRootMove(root->pv[0].path[1])) return;
  root->pv[0].path[1] = shared->root_list[0].move;
  root->pv[0].pathl = 1;
  root->pv[0].depth = 0;
  root->pv[0].end_kind = 0;
}

// Per-search counters and stamps.
void PrepareSearch(SearchRecord* root, DriverState* state) {
  root->current_move[0] = 0;
  if (shared->nps_average == 0) shared->nps_average = shared->max_threads * kNpsSeedPerThread;
  shared->draw_score[state->wtm] = drawscore;
  shared->draw_score[state->wtm ^ 1] = -drawscore;
  shared->stop_on_time = 0;
  shared->stop_now = 0;
  book_move_played = 0;
  shared->engine_start_time = ClockCentiseconds();
  shared->start_time = ClockCentiseconds();
  shared->elapsed_start = ClockCentiseconds();
  shared->root_side = state->wtm;
  CheckTrojanAndClearHash(root);
  shared->best_move_depth = 0;
  root->cutoff_count = 0;
  root->first_move_cutoffs = 0;
  root->node_count = 0;
  shared->smp_splits = 0;
  shared->smp_aborts = 0;
  shared->max_blocks_used = 0;
  state->tb_stop_allowed = TablebaseStopAllowed(root);
}

void ClearSearchCounters(SearchRecord* root) {
  root->evaluations = 0;
  root->egtb_probes = 0;
  root->egtb_hits = 0;
  root->check_extensions = 0;
  root->one_reply_extensions = 0;
  root->mate_threat_extensions = 0;
  root->passed_pawn_extensions = 0;
  root->reductions_tried = 0;
  root->reductions_done = 0;
}

// Root without a legal move: mated or stalemated, nothing to search.
int ReportNoMoves(SearchRecord* root, int wtm) {
  shared->engine_end_time = ClockCentiseconds();
  root->pv[0].pathl = 0;
  root->pv[0].depth = 0;
  const bool in_check = IsSquareAttackedBy(root, root->pos.king_square[wtm], wtm ^ 1);
  shared->root_best = in_check ? kMatedRoot : static_cast<int>(shared->draw_score[wtm]);
  PrintNoMovesLines();
  root->node_count = 1;
  if (!shared->puzzling) shared->previous_root_best = shared->root_best;
  return shared->root_best;
}

// Offers the moves of the line in pv[0] to the table as hash moves, so the
// new iteration searches the old line first. A move that is not legal where
// it stands ends the installing.
void InstallPrincipalVariation(SearchRecord* root, int wtm) {
  const int length = std::min<int>(root->pv[0].pathl, kMaxPly - 1);
  int installed = 0;
  int mover = wtm;
  for (int p = 1; p <= length; ++p) {
    root->pv[p] = root->pv[p - 1];
    const Move move = root->pv[0].path[p];
    if (!VerifyMoveLegal(root, p, mover, move)) {
      PrintMasked(PRINT_ALWAYS, "ERROR, not installing bogus move at ply=%d\n", p);
      PrintMasked(PRINT_ALWAYS, "not installing from=%d  to=%d  piece=%d\n", From(move), To(move), Piece(move));
      break;
    }
    SavePVMoveToHash(root, p, mover);
    ApplyMove(root, p, move, mover);
    installed = p;
    mover ^= 1;
  }
  for (int p = installed; p >= 1; --p) {
    mover ^= 1;
    RetractMove(root, p, root->pv[0].path[p], mover);
  }
}

// Thread 0 looks at the clock and the input about once a second of one
// thread's nodes, more often for short targets and at least twenty times a
// second for a fixed time per move, which the move must keep to, and never
// past a node limit.
// The first iteration goes by the speed of the last search (or the start-up
// guess): keeping the last interval would let the first poll of a short
// search come a second or more late, past its time.
void SetPollInterval() {
  const int threads = std::max<int>(shared->max_threads, 1);
  int64_t interval = shared->nodes_per_second / threads;
  if (analyze_mode) {
    interval = std::min<int64_t>(interval, kPollFloor);
  } else {
    interval = std::max<int64_t>(interval, kPollFloor);
    const int target = shared->time_limit;
    if (target <= 50) {
      interval /= 100;
    } else if (target <= 100 || shared->search_time_limit != 0) {
      interval /= 20;
    } else if (target <= 300) {
      interval /= 10;
    }
  }
  const int node_limit = search_node_limit;
  // Thread 0 polls by its own nodes, about a share of all threads' nodes.
  if (node_limit != 0) interval = (int64_t{node_limit} - static_cast<int64_t>(SearchNodeTotal())) / threads;
  // An interval of 1 polls at every node, which is all a spent node limit needs.
  shared->poll_interval_nodes = static_cast<int32_t>(std::clamp<int64_t>(interval, 1, kPollCap));
  // The countdown may still run from the interval of the last search, which
  // must not carry the first poll past this search's time or node limit.
  if (shared->poll_countdown > shared->poll_interval_nodes) shared->poll_countdown = shared->poll_interval_nodes;
}

// Both bounds follow the first entry's fail bits; the entry is searched again.
void WidenWindow(RootMoveEntry* first) {
  const int lower = WidenAlphaAfterFailLow(first->status, shared->root_lower);
  shared->root_lower = lower;
  shared->root_best = lower;
  shared->root_upper = WidenBetaAfterFailHigh(first->status, shared->root_upper);
  first->status &= ~TAKEN;
  first->nodes = 0;
}

// One iteration: the root search inside the aspiration window, widened and
// repeated after each fail high or fail low. Returns the last root value.
int SearchIteration(SearchRecord* root, int wtm, int allocated_target) {
  // The root depth: the iteration in plies, and half a ply more.
  const int depth = PliesToDepth(shared->iteration_number) + kPly / 2;
  for (;;) {
    shared->thread_work[0] = root;
    // The current best move is never searched reduced.
    for (int i = 0; i < shared->root_count; ++i) {
      if (!(shared->root_list[i].status & TAKEN)) {
        shared->root_list[i].status &= ~MAY_REDUCE;
        break;
      }
    }
    const int value = SearchRootNode(root, shared->root_lower, shared->root_upper, wtm, depth);
    shared->output_above_noise = AboveNoise(root->node_count) ? 1 : 0;
    if (SearchStopped()) return value;

    // A target nearly spent stretches to half as much again as is used.
    // The window is the allocated target's: one read from the stretched
    // target would stretch it again after every cheap iteration (deep,
    // quiet endings), on up to the absolute limit.
    const int elapsed = Elapsed(shared->start_time, ClockCentiseconds());
    if (5 * allocated_target / 8 < elapsed && elapsed < allocated_target) {
      shared->time_limit = std::min<int>(shared->hard_time_limit, 3 * elapsed / 2);
    }

    RootMoveEntry& first = shared->root_list[0];
    if (value >= shared->root_upper) {
      first.status |= NextFailBit(first.status, FAIL_HIGH_1, FAIL_HIGH_2, FAIL_HIGH_3);
      WidenWindow(&first);
      if (shared->output_above_noise) PrintFailHighLine(root, wtm, value);
    } else if (value <= shared->root_lower) {
      // A fail low after a fail high of the same move is not searched again.
      if (first.status & kFailHighBits) return value;
      first.status |= NextFailBit(first.status, FAIL_LOW_1, FAIL_LOW_2, FAIL_LOW_3);
      WidenWindow(&first);
      shared->easy_move = 0;
      if (shared->output_above_noise && !SearchStopped()) PrintFailLowLine(root, wtm);
    } else {
      return value;
    }
  }
}

// Entries after the first are ordered by the work they needed, most first;
// equal counts keep their order.
void SortRootListByNodes() {
  const int count = shared->root_count;
  if (count < 3) return;
  RootMoveEntry* list = shared->root_list;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 1; i + 1 < count; ++i) {
      if (list[i].nodes < list[i + 1].nodes) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
  }
}

// Status bits for the next iteration: moves that drew many nodes are strong
// alternatives (the root is not split while one is next), moves far down
// the list may be reduced.
void SetStatusForNextIteration() {
  const int count = shared->root_count;
  RootMoveEntry* list = shared->root_list;
  for (int i = 0; i < count; ++i) list[i].status &= MAY_REDUCE;
  const uint64_t first_nodes = list[0].nodes;
  if (first_nodes <= kStatusNodesThreshold) return;
  const int strong_entries = std::min(count, kStrongAlternativeEntries);
  for (int i = 0; i < count; ++i) {
    if (i < strong_entries && list[i].nodes > first_nodes / 3) list[i].status |= STRONG_ALTERNATIVE;
    if (i > count / 4) list[i].status |= MAY_REDUCE;
  }
}

// The tests that end the iterations, in their order; true when one holds.
// Advances iteration_number otherwise.
bool IterationsEnd(SearchRecord* root, const DriverState& state, int value) {
  const int iteration = shared->iteration_number;
  if (iteration > 3 && value > kMateBound && value >= MateIn(iteration + 1) && value > last_mate_value) return true;
  if (search_depth_limit != 0 && iteration >= search_depth_limit) return true;
  if (state.last_iteration != 0 && iteration >= state.last_iteration) return true;
  if (SearchStopped()) return true;
  if (shared->thinking && Elapsed(shared->start_time, ClockCentiseconds()) >= shared->time_limit) return true;
  if (state.solved_iterations >= exitcnt) return true;
  if (iteration > 3 && root->pos.TotalAllPieces <= tb_men_available && state.tb_stop_allowed && tb_men_limit != 0 &&
      !tb_stop_blocked) {
    int32_t table_value = 0;
    if (ProbeEndgameTables(root, 1, state.wtm, &table_value)) return true;
  }
  const int node_limit = search_node_limit;
  if (node_limit != 0 && root->node_count >= static_cast<uint64_t>(static_cast<uint32_t>(node_limit))) return true;
  shared->iteration_number = iteration + 1;
  return iteration + 1 > kLastIteration;
}

// After an iteration: the value kept, the list re-ordered and its bits set,
// the speed measured, the variation shown and the next window centred.
// Returns true when no further iteration runs.
bool EndIteration(SearchRecord* root, DriverState* state, int value) {
  const int wtm = state->wtm;
  const int best = shared->root_best;
  if (shared->root_lower < best && best < shared->root_upper) shared->previous_root_best = best;
  state->solved_iterations = MatchesSolution(root->pv[0].path[1]) ? state->solved_iterations + 1 : 0;
  const int now = ClockCentiseconds();
  shared->end_time = now;

  SortRootListByNodes();
  // The node table shows the fail bits of the iteration just ended.
  int32_t fail_bits[256];
  for (int i = 0; i < shared->root_count; ++i) fail_bits[i] = shared->root_list[i].status;
  SetStatusForNextIteration();
  if (shared->display_flags & DISPLAY_NODES) PrintRootNodeTable(root, wtm, fail_bits);
  for (int i = 0; i < shared->root_count; ++i) shared->root_list[i].nodes = 0;

  const int elapsed = Elapsed(shared->start_time, now);
  shared->nodes_per_second = elapsed > 10 ? NodeRate(root->node_count, elapsed) : 1000000;

  if (!SearchStopped() && value != kMatedRoot &&
      (shared->output_above_noise || state->solved_iterations >= exitcnt || value > kMateBound ||
       root->pv[0].end_kind == 2)) {
    ShowVariation(root, KibitzIteration, wtm, elapsed, value, &root->pv[0]);
  }

  shared->root_lower = value - kAspirationHalfWidth;
  shared->root_best = value - kAspirationHalfWidth;
  shared->root_upper = value + kAspirationHalfWidth;
  return IterationsEnd(root, *state, value);
}

// After the iterations: the speed of the whole search and its statistics.
void FinishIterations(SearchRecord* root) {
  shared->end_time = ClockCentiseconds();
  shared->elapsed_time = Elapsed(shared->elapsed_start, ClockCentiseconds());
  if (shared->elapsed_time > 10) shared->nodes_per_second = NodeRate(root->node_count, shared->elapsed_time);
  // Searches that probed tablebases run slower and stay out of the average.
  if (root->egtb_probes == 0) {
    const int64_t rate = shared->nodes_per_second;
    shared->nps_average =
        shared->nps_average == 0 ? static_cast<int32_t>(rate) : ClampToInt((9 * int64_t{shared->nps_average} + rate) / 10);
  }
  if (root->evaluations == 0) root->evaluations = 1;
  // A search ended by input or an abort reports nothing.
  if ((!shared->stop_now || shared->stop_on_time) && !shared->puzzling) PrintSearchStatistics(root);
}

int EndSearch() {
  // Helper threads end here when "smpnice" is on and pondering is off.
  EndHelperThreadsAfterSearch();
  shared->engine_end_time = ClockCentiseconds();
  search_move = 0;
  return shared->previous_root_best;
}

}  // namespace

SearchEntry run_search = IterativeDeepening;

int IterativeDeepening(int wtm, int kind, int root_list_ready) {
  SearchRecord* root = RootRecord();
  DriverState state{wtm, 1, 0, 0, 0};
  PrepareSearch(root, &state);

  // The book may supply the move without a search.
  if (!shared->book_search && ChooseBookMove(root, wtm, root_list_ready)) {
    book_move_played = 1;
    shared->previous_root_best = 0;
    shared->root_best = 0;
    root->pv[0] = root->pv[1];
    if (analyze_mode) SendKibitz(KibitzText, wtm, 0, 0, 0, 0, 0, shared->summary_text);
    return EndSearch();
  }
  if (shared->stop_now) return EndSearch();
  if (!root_list_ready) BuildRootMoves(wtm);

  // A drawn table root that the side ahead tries to win is searched without
  // probes, so the tables' draw does not end every line at once.
  if (tb_root_draw && !shared->puzzling && swindle) {
    tb_men_limit = 0;
    if (tb_men_available != 0) PrintMasked(DISPLAY_GENERAL, "Drawn at root, trying for swindle.\n");
  } else {
    tb_men_limit = tb_men_available;
  }

  shared->next_progress_time = kFirstProgressTime;
  // Ages run 1..7; 0 is never used.
  const int age = (shared->hash_age + 1) % 8;
  shared->hash_age = age == 0 ? 1 : age;
  shared->poll_countdown = shared->poll_interval_nodes;
  ClearSearchCounters(root);
  if (shared->root_count == 0) return ReportNoMoves(root, wtm);

  AllocateMoveTime(kind);
  state.allocated_target = shared->time_limit;
  const bool quick = LittleTimeLeft();
  shared->iteration_number = !quick && previous_pv.depth >= 2 ? previous_pv.depth + 1 : 1;
  PrintSearchHeader(shared->iteration_number);
  shared->stop_on_time = 0;
  shared->stop_now = 0;
  root->pv[0] = previous_pv;
  // With a few centiseconds left a search of two plies still fits, bounded
  // by nodes rather than by a clock that counts in centiseconds; a move
  // without a search only when not even that fits.
  const int saved_node_limit = search_node_limit;
  if (quick) {
    const int64_t budget = QuickSearchNodes();
    if (budget < kQuickSearchLeastNodes) {
      PrintMasked(DISPLAY_GENERAL, "              no time left: moving at once.\n");
      KeepAMoveToPlay(root);
      shared->end_time = ClockCentiseconds();
      return EndSearch();
    }
    PrintMasked(DISPLAY_GENERAL, "              little time left: searching %d plies at most.\n", kQuickSearchIterations);
    state.last_iteration = kQuickSearchIterations;
    if (saved_node_limit == 0 || budget < saved_node_limit) search_node_limit = static_cast<int32_t>(budget);
    // The node budget keeps the search short; only a clock gone stops it.
    shared->hard_time_limit = std::max<int>(shared->engine_clock, shared->hard_time_limit);
  }
  if (shared->iteration_number > 1) {
    shared->root_lower = last_search_value - kAspirationHalfWidth;
    shared->root_best = last_search_value - kAspirationHalfWidth;
    shared->root_upper = last_search_value + kAspirationHalfWidth;
  } else {
    shared->root_lower = -kOpenBound;
    shared->root_best = -kOpenBound;
    shared->root_upper = kOpenBound;
  }
  // Helper threads: every missing one starts; all are ready before the search.
  StartHelperThreads();
  shared->output_above_noise = 0;

  if (shared->iteration_number <= kLastIteration) {
    for (;;) {
      InstallPrincipalVariation(root, wtm);
      if (trace_level != 0) PrintIterationBanner(shared->iteration_number);
      SetPollInterval();
      const int value = SearchIteration(root, wtm, state.allocated_target);
      if (EndIteration(root, &state, value)) break;
    }
  }
  FinishIterations(root);
  search_node_limit = saved_node_limit;
  // Stopped at the absolute limit before the first move was done.
  KeepAMoveToPlay(root);
  return EndSearch();
}
