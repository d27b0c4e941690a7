// The search of a node below the root: fail-hard principal-variation
// alpha-beta in quarter plies with draws by rule, transposition and
// tablebase probes, the null move with mate-threat detection, internal
// iterative deepening on the principal variation, check, one-reply and
// mate-threat extensions, late-move reduction and futility pruning. Thread 0
// also polls the clock and the input from here.
#pragma once

#include "board/types.h"

struct SearchRecord;

// Value of the node at `ply` (2 or more) for `wtm` with `depth` quarter plies
// left: exact inside (alpha, beta), at least beta on a fail high, alpha when
// nothing beats it (draw, mate, table and exact transposition values are
// returned as they are). `do_null` 0 directly below a null move. Returns 0
// when the search is being stopped; callers then discard the value.
// Before the call the caller has made the move at ply - 1, set
// current_move[ply - 1] and in_check[ply].
int SearchInteriorNode(SearchRecord* record, int alpha, int beta, int wtm, int depth, int ply, int do_null);

// Whether a late quiet move (already made on the board) may be searched with
// the late-move reduction: enough depth left, the mover not in check, no
// capture or promotion, and no pawn move that leaves every enemy pawn behind
// it. Shared with the root search.
bool MayReduceMove(const SearchRecord* record, int wtm, int depth, int in_check, Move move);
