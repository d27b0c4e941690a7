// The principal-variation line the engine prints while it thinks: the moves
// in algebraic notation (with move numbers when shown), a line that ended at
// a transposition hit lengthened by the moves the table still holds and
// marked " <HT>", a tablebase line marked " <EGTB>". The text is kept in
// summary_text and handed to the chess-server output; nothing is printed
// before the search has passed the noise level.
#pragma once

struct SearchRecord;
struct PvLine;

// `record` stands at the root (ply 1) and stands there again afterwards;
// `kind` KibitzIteration ends an iteration, KibitzNewBest is a new best move within one; `wtm` is the
// root side, `time` the centiseconds shown, `value` the score for `wtm`.
// The moves the table adds stay in `line` (its pathl grows).
void ShowVariation(SearchRecord* record, int kind, int wtm, int time, int value, PvLine* line);
