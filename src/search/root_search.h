// The search of the root (ply 1) for one aspiration window of one
// iteration: the moves come one by one from the root move list, each move's
// node count goes back into the list, and every improvement is recorded at
// once (list order, variation, pv[0]) while root_best follows the root's
// lower bound. No draw test, table probe, null move or store at the root.
#pragma once

struct SearchRecord;

// Root value for `wtm` in the window (alpha, beta) at `depth` quarter plies
// (the driver passes 4 x iteration + 2): the best value inside the window,
// the refuting value (at least beta) on a fail high, alpha when nothing beats
// it, the mate or stalemate value without legal moves, 0 when stopped.
int SearchRootNode(SearchRecord* record, int alpha, int beta, int wtm, int depth);
