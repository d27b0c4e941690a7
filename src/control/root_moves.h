// The root move list of a search: the root position's legal moves, each
// scored once by the capture-only search, ordered best first (the previous
// search's best move in front), cleared of moves the endgame tables show to
// spoil a won or drawn root, and examined for an "easy move".
//
// Who writes what: thread 0 (the main thread) while it builds the root list,
// before the helpers search; read during the search.
#pragma once

#include <cstdint>

// Set when the root is a table draw that the side to move, ahead in
// material, tries to win anyway (the swindle setting).
extern int32_t tb_root_draw;
// Set when the root is a table win but the tables answer no position after
// a root move, so the search must not stop early on the root's table value.
extern int32_t tb_stop_blocked;

// Builds root_list and root_count of the shared record for side `wtm` from
// the root record (block_table[0]) at ply 1; also sets easy_move,
// tb_root_draw and tb_stop_blocked. The position is unchanged on return.
void BuildRootMoves(int wtm);
