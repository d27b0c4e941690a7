// Between the root move list and the searches that work through it: handing
// out the next root move (with the rules that end a root iteration early and
// the one-line progress display), and recording a root move that beat alpha
// (to the front of the list, its line shown and kept in pv[0]).
#pragma once

struct SearchRecord;

// Puts the next root move to search into owner's current_move[1] and
// root_move_index; `searcher` receives the progress texts. Returns 0 when
// no move is handed out, 8 when the move may be reduced, else 1.
int PickNextRootMove(SearchRecord* owner, SearchRecord* searcher, int wtm);

// Records that current_move[1] of `record`, standing on its board at ply 1,
// scored `value` above the root alpha (`beta` the window's upper bound).
// With `move_on_board` 0 the root had no move to search at all: `value` is
// the root's mate or stalemate value and the line shown is empty.
void RecordRootImprovement(SearchRecord* record, int value, int beta, int move_on_board = 1);
