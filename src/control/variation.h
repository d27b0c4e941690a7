// The principal-variation line the engine prints while it thinks: the moves
// in algebraic notation (with move numbers when shown), a line that ended at
// a transposition hit lengthened by the moves the table still holds and
// marked " <HT>", a tablebase line marked " <EGTB>". The text is kept in
// summary_text and handed to the chess-server output; nothing is printed
// before the search has passed the noise level.
#pragma once

#include "records/types.h"

struct SearchRecord;
struct PvLine;

// Makes a move of a line at `ply` for `wtm`, the null move (0) a search can
// leave in a line included: it is passed as the search passes it (no man
// moves, the en-passant target goes, the fifty count restarts).
// UnmakeLineMove takes either back.
void MakeLineMove(SearchRecord* record, int ply, Move move, int wtm);
void UnmakeLineMove(SearchRecord* record, int ply, Move move, int wtm);

// `record` stands at the root (ply 1) and stands there again afterwards;
// `kind` KibitzIteration ends an iteration, KibitzNewBest is a new best move within one; `wtm` is the
// root side, `time` the centiseconds shown, `value` the score for `wtm`.
// The moves the table adds stay in `line` (its pathl grows).
void ShowVariation(SearchRecord* record, int kind, int wtm, int time, int value, PvLine* line);
