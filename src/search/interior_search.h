// The search of a node below the root: fail-hard principal-variation
// alpha-beta in quarter plies with draws by rule, transposition and
// tablebase probes, the null move with mate-threat detection, internal
// iterative deepening on the principal variation, check, one-reply and
// mate-threat extensions, late-move reduction and futility pruning. Thread 0
// also polls the clock and the input from here.
#pragma once

#include "records/types.h"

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

// Searches the move current_move[ply], already made on the board, as the
// node's move loop does: its extensions and late-move reduction, futility
// near the horizon (later moves), and the null-window search with its
// re-searches (later moves) or the full window (`first_move`).
// `single_reply` says the move is the only reply to a check. Shared with
// the split-point search, whose moves are all later moves. Returns the
// move's value for `wtm`; the caller tests the stop flags.
int SearchMadeMove(SearchRecord* record, int alpha, int beta, int wtm, int depth, int ply, int mate_threat, int phase,
                   bool first_move, bool single_reply);
