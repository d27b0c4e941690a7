// How long the engine may think about one move: the target time_limit that
// the stop rules try to keep and the absolute hard_time_limit, both in
// centiseconds, from the clocks and the time-control settings of the shared
// record. Prints one line that tells the allocation.
#pragma once

// Sets time_limit (at least 1) and hard_time_limit for the coming search of
// `kind` (SearchNormal, SearchPuzzle or SearchAnnotate; a puzzle search gets
// a tenth of the time and prints no line).
void AllocateMoveTime(int kind);
