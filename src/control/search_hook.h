// The one pointer through which the engine's turn and the book's searched
// choice run the iterative-deepening driver. The book needs it because the
// driver itself consults the book first (driver -> book -> driver), so the
// book cannot include the driver; the turn shares it so that tests put one
// scripted search in both places. Set to IterativeDeepening in
// control/iterate.cpp.
//
// Who writes what: constant-initialised; only tests change it, between
// searches.
#pragma once

// (wtm, search kind, root list ready) -> value for wtm, the line in pv[0] of
// the root record; see IterativeDeepening.
using SearchEntry = int (*)(int wtm, int kind, int root_list_ready);
extern SearchEntry run_search;
