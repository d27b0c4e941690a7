// The calls the search makes upward into search control: input that arrives
// while thinking, the time check of the stop rules, and the variation line
// shown when the root finds a new best move. One narrow header, so the
// search includes nothing else of the layer above it.
#pragma once

#include <cstdint>

struct SearchRecord;
struct PvLine;

// Reads and handles the input line waiting during a search at `ply`.
void HandleInputDuringSearch(int ply);

// 1 when the search must stop now for time; `between_moves` is 1 when the
// caller stands between two root moves.
int ShouldStopForTime(SearchRecord* record, int between_moves);

// Prints a variation (`kind` KibitzIteration at the end of an iteration, KibitzNewBest a new best move within
// one); it may lengthen the line from the transposition table.
void ShowVariation(SearchRecord* record, int kind, int wtm, int elapsed, int value, PvLine* line);
