// Settings of the search, in quarter plies (4 = one ply), changed by the
// "extensions", "selective", "reduce" and "skill" commands, and the man
// count up to which the search may probe the endgame tables. Relaxed: the
// first three commands may run while helper threads search.
//
// Who writes what: the main thread: the search commands
// (commands/search_settings.cpp) and "personality load"; the Relaxed ones may
// change while helper threads read them. tb_men_limit is set by the iterative-
// deepening driver at every search start, before the helpers search.
#pragma once

#include <cstdint>

#include "records/relaxed.h"
#include "records/types.h"

extern Relaxed<int32_t> extension_check;   // a move that gives check (initial 4)
extern Relaxed<int32_t> extension_onerep;  // the only reply to a check (initial 3)
extern Relaxed<int32_t> extension_mate;    // every move when the null move showed a mate threat (initial 3)
extern Relaxed<int32_t> null_min;          // null-move reduction (initial 12)
extern Relaxed<int32_t> null_max;          // null-move reduction deep in the middle game (initial 16)
// The null move's reduction at `depth` for a side with `units` of non-pawn
// material: larger deep in the middle game. The transposition table uses the
// same rule to tell whether a stored bound already refutes the null move.
inline int NullMoveReduction(int depth, int units) {
  return (depth > PliesToDepth(6) && units > 9) ? null_max : null_min;
}
// Reductions that sum to 0 ("selective -1 -1") switch the null move off, as
// the command then reports.
inline bool NullMoveEnabled() { return null_min + null_max != 0; }
extern Relaxed<int32_t> reduce_min_depth;  // least depth left after a late-move reduction (initial 4)
extern Relaxed<int32_t> reduce_value;      // late-move reduction (initial 4)

// Futility pruning of later moves: more than kFutilityMinPly plies from the
// root and with less than kFutilityMaxDepth left, a move whose material
// cannot reach alpha by half a bishop is searched with captures only below
// kFutilityCapturesOnlyDepth, and one that cannot reach it by half a queen is
// searched kFutilityReduction shallower.
constexpr int kFutilityMinPly = 4;
constexpr int kFutilityMaxDepth = PliesToDepth(5);
constexpr int kFutilityCapturesOnlyDepth = PliesToDepth(3);
constexpr int kFutilityReduction = kPly;

// Interior nodes probe the tables only with at most this many men; the
// iterative-deepening driver sets it at every search start (initial 0).
extern int32_t tb_men_limit;

// Selective parts that a build may leave out, for strength measurements of
// each part by self-play (scripts/ab_search.sh builds such variants with
// -DTOLVAR_SEARCH_PARTS_OFF=<mask>). A normal build has every part; the test
// folds away at compile time.
#ifndef TOLVAR_SEARCH_PARTS_OFF
#define TOLVAR_SEARCH_PARTS_OFF 0
#endif
constexpr uint32_t kPartFutility = 1;           // futility pruning near the horizon
constexpr uint32_t kPartIterativeDeepening = 2;  // internal iterative deepening
constexpr uint32_t kPartExchangePruning = 4;    // the capture search drops losing captures
constexpr uint32_t kPartLazyEval = 8;           // the evaluation's lazy cut-offs at the stand pat
constexpr uint32_t kPartTransCutoffs = 16;      // bounds and values from the transposition table
constexpr bool SearchPartOn(uint32_t part) { return (static_cast<uint32_t>(TOLVAR_SEARCH_PARTS_OFF) & part) == 0; }
