// The time check of a running search: whether it must stop now, by the node
// limit, a single legal root move, the elapsed time against the limits of the
// time allocation, the easy-move verdict and the course of the root score.
// Some rules stop only at the next root-move boundary, so that a root move
// under way is usually finished. Also prints the progress line every 15 s.
#pragma once

struct SearchRecord;

// `record` is the calling thread's search record; `between_moves` is 1 when
// the caller stands between two root moves, 0 from a node's poll. Returns 1
// to stop at once, 0 to go on; the boundary rules return `between_moves`.
int ShouldStopForTime(SearchRecord* record, int between_moves);
