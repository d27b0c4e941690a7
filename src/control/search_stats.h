// What a search reports on the console besides its variations: the header
// at its start, the lines for a root without moves, the trace banner of each
// iteration, a line for every fail high and fail low at the root, the table
// of the root moves' node counts and the statistics of the whole search.
#pragma once

#include <cstdint>

struct SearchRecord;

// "depth time score variation (n)" with the first iteration number.
void PrintSearchHeader(int first_iteration);

// The header and "(no moves)" of a root without legal moves.
void PrintNoMovesLines();

// The "search iteration" banner of the trace setting (straight to stdout).
void PrintIterationBanner(int iteration);

// The root's first move failed high (its bits already updated): the line
// with the move from pv[1], the new summary_text and the re-search kibitz.
void PrintFailHighLine(SearchRecord* record, int wtm, int value);

// The root's first move failed low (its bits already updated).
void PrintFailLowLine(SearchRecord* record, int wtm);

// The ply-1 node table of the (re-ordered) root list; `fail_bits[i]` holds
// the fail bits of entry i as they stood before the status was cut down.
void PrintRootNodeTable(SearchRecord* record, int wtm, const int32_t* fail_bits);

// The statistics lines at the end of a search. Raises the cut-off counters
// by one first so that their ratio is defined.
void PrintSearchStatistics(SearchRecord* record);
