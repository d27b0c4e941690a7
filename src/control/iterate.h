// The iterative-deepening driver: the one entry through which every search
// runs (the engine's move, pondering, analysis, annotation, test suites, the
// benchmark and the book's own searches). It prepares the search (book move,
// root list, tablebase policy, counters, time), searches the root iteration
// by iteration inside aspiration windows that widen on a fail high or low,
// re-orders the root list between iterations, applies the stop tests and
// prints the statistics at the end. The line found is left in pv[0] of the
// root record.
#pragma once

// Searches the root position of the root record for `wtm` (1 White, 0
// Black). `kind` is SearchNormal, SearchPuzzle or SearchAnnotate (only the
// time allocation tells them apart); `root_list_ready` is 1 when the caller
// has built the root list. Returns the value of the last completed iteration
// for `wtm`, or the mate or draw value of a root without legal moves.
int IterativeDeepening(int wtm, int kind, int root_list_ready);
