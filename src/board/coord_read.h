// Reading a move written as two squares, the form graphical interfaces send:
// e2e4, e7e8q, e7e8=q, and e1g1 for castling. Reached through ParseSanMove,
// with the same arguments and result.
#pragma once

#include "records/types.h"

struct SearchRecord;

// Reads `text` as from-square, to-square and an optional promotion letter
// ("=" allowed before it). Every part must match exactly; a check mark is not
// accepted. Returns the move or 0 (with "Illegal move: ..." unless `silent`).
// Uses scratch ply 65; the position is unchanged on return.
Move ParseCoordinateMove(SearchRecord* record, char* text, int ply, int wtm, int silent, int use_ponder_list);
